#pragma once
// One element of a parsed reply: its name, attribute lines, text and children. A tree of
// them is destroyed without recursion, so no nesting depth can exhaust the stack.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace discover {

class XmlElement;
using XmlElements = std::vector<std::unique_ptr<XmlElement>>;

class XmlElement {
 public:
  XmlElement() = default;
  ~XmlElement();
  XmlElement(const XmlElement&) = delete;
  XmlElement& operator=(const XmlElement&) = delete;

  std::string Name;                     // as written, case kept
  std::vector<std::string> Attributes;  // one name=value line per attribute, quotes kept
  std::string Text;                     // the last text item directly inside
  XmlElements Children;                 // document order

  [[nodiscard]] XmlElement* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
  int ChildCount() const { return static_cast<int>(Children.size()); }
  // Appends a child named and attributed by tagText (see SplitTag).
  XmlElement* AddChild(std::string_view tagText);
  // Destroys every child and its subtree.
  void ClearChildren();
};

}  // namespace discover
