#pragma once
// Element tree over the flat tag list of untXmlUtils. The tree is built and
// destroyed without recursion, so no nesting depth can exhaust the stack.
#include <memory>
#include <string>
#include <vector>

class TXmlElm;
using TXmlBlock = std::vector<std::unique_ptr<TXmlElm>>;

class TXmlElm {
 public:
  TXmlElm() = default;
  ~TXmlElm();
  TXmlElm(const TXmlElm&) = delete;
  TXmlElm& operator=(const TXmlElm&) = delete;

  std::string Name;                     // as written, case kept
  std::vector<std::string> Attributes;  // one name=value line per attribute, quotes kept
  std::string Text;                     // the last text item directly inside
  TXmlBlock Children;                   // document order

  TXmlElm* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
  int ChildCount() const { return static_cast<int>(Children.size()); }
  // Appends a child named and attributed by tagText (see SplitTag).
  TXmlElm* AddChild(const std::string& tagText);
  // Destroys every child and its subtree.
  void ClearChildren();
};

class TParserXml {
 public:
  TParserXml();
  ~TParserXml();
  TParserXml(const TParserXml&) = delete;
  TParserXml& operator=(const TParserXml&) = delete;

  // Replaces the tree by the one read from text. False (tree empty) for an
  // empty text or an element left open; never throws. A text without tags
  // succeeds with no document element.
  bool Parse(const std::string& text) noexcept;
  void Clear();
  // The first top-level element, or nullptr.
  TXmlElm* DocElement() const { return Root->FirstChild(); }

  const std::unique_ptr<TXmlElm> Root;

 private:
  bool Build(const std::string& text);
};
