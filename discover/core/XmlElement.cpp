/*
 * Owns each element's children through unique pointers and names a new child from its tag text by
 * SplitTag. ClearChildren flattens the subtree into a worklist, so each element dies childless and
 * the stack stays flat at any depth.
 */
#include "discover/core/XmlElement.h"

#include <utility>

#include "discover/core/XmlTags.h"

namespace discover {

XmlElement::~XmlElement() { ClearChildren(); }

void XmlElement::ClearChildren() {
  // Detach grandchildren before each child dies, so destruction never recurses.
  XmlElements pending = std::move(Children);
  // A moved-from vector is only valid, so it is emptied here.
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<XmlElement> element = std::move(pending.back());
    pending.pop_back();
    for (auto& child : element->Children) pending.push_back(std::move(child));
    element->Children.clear();
  }
}

XmlElement* XmlElement::AddChild(std::string_view tagText) {
  auto child = std::make_unique<XmlElement>();
  SplitTagResult tag = SplitTag(tagText);
  child->Name = std::move(tag.Name);
  child->Attributes = std::move(tag.Attributes);
  Children.push_back(std::move(child));
  return Children.back().get();
}

}  // namespace discover
