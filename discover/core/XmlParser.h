#pragma once
// Reads a reply text into an element tree: the first top-level element and its content.
// The tree is built without recursion, so no nesting depth can exhaust the stack.
#include <memory>
#include <string>

#include "discover/core/XmlElement.h"

namespace discover {

class XmlParser {
 public:
  XmlParser();
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // Replaces the tree by the one read from text. False (tree empty) for an
  // empty text or an element left open; never throws. A text without tags
  // succeeds with no document element.
  bool Parse(const std::string& text) noexcept;
  void Clear();
  // The first top-level element, or nullptr.
  [[nodiscard]] XmlElement* DocumentElement() const { return root_->FirstChild(); }
  // Holds the document element as its only child.
  const XmlElement& Root() const { return *root_; }

 private:
  bool Build(const std::string& text);

  const std::unique_ptr<XmlElement> root_;
};

}  // namespace discover
