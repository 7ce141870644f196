#include "discover/core/XmlElement.h"

#include "discover/core/XmlTags.h"

namespace discover {

XmlElement::~XmlElement() { ClearChildren(); }

void XmlElement::ClearChildren() {
  // Detach grandchildren before each child dies, so destruction never recurses.
  XmlElements pending = std::move(Children);
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<XmlElement> element = std::move(pending.back());
    pending.pop_back();
    for (auto& child : element->Children) pending.push_back(std::move(child));
    element->Children.clear();
  }
}

XmlElement* XmlElement::AddChild(const std::string& tagText) {
  auto child = std::make_unique<XmlElement>();
  const SplitTagResult tag = SplitTag(tagText);
  child->Name = tag.Name;
  child->Attributes = tag.Attributes;
  Children.push_back(std::move(child));
  return Children.back().get();
}

}  // namespace discover
