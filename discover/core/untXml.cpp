#include "untXml.h"

#include "untXmlUtils.h"

TXmlElm::~TXmlElm() { ClearChildren(); }

void TXmlElm::ClearChildren() {
  // Detach grandchildren before each child dies, so destruction never recurses.
  TXmlBlock pending = std::move(Children);
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<TXmlElm> elm = std::move(pending.back());
    pending.pop_back();
    for (auto& child : elm->Children) pending.push_back(std::move(child));
    elm->Children.clear();
  }
}

TXmlElm* TXmlElm::AddChild(const std::string& tagText) {
  auto child = std::make_unique<TXmlElm>();
  SplitTag(tagText, child->Name, child->Attributes);
  Children.push_back(std::move(child));
  return Children.back().get();
}

TParserXml::TParserXml() : Root(std::make_unique<TXmlElm>()) {}

TParserXml::~TParserXml() { Clear(); }

void TParserXml::Clear() { Root->ClearChildren(); }

bool TParserXml::Parse(const std::string& text) noexcept {
  try {
    if (Build(text)) return true;
  } catch (...) {
    // Out of memory on a hostile text: report it as a failed parse.
  }
  try {
    Clear();
  } catch (...) {
  }
  return false;
}

// Reads the first top-level element and its content. The open elements form
// an explicit stack instead of recursion.
bool TParserXml::Build(const std::string& text) {
  if (text.empty()) return false;
  Clear();
  TTagList items;
  SplitTags(text, items);
  std::size_t pos = 0;
  while (pos < items.size() && !items[pos].IsTag) ++pos;
  if (pos == items.size()) return true;

  std::vector<TXmlElm*> open{Root.get()};
  while (pos < items.size()) {
    TXmlElm* elm = open.back();
    const TTagRecord& item = items[pos++];
    if (!item.IsTag) {
      elm->Text = item.Text;
      continue;
    }
    // Only a tag closes an element: a text that reads "/name" stays text.
    if (item.Text.size() == elm->Name.size() + 1 && item.Text[0] == '/' &&
        item.Text.compare(1, std::string::npos, elm->Name) == 0) {
      open.pop_back();
      // The first top-level element is the whole document.
      if (open.size() <= 1) return true;
      continue;
    }
    std::string tagText = item.Text;
    const bool selfClosing = !tagText.empty() && tagText.back() == '/';
    if (selfClosing) tagText.pop_back();
    TXmlElm* child = elm->AddChild(tagText);
    if (!selfClosing) {
      open.push_back(child);
    } else if (elm == Root.get()) {
      return true;
    }
  }
  return false;
}
