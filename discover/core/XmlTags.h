#pragma once
// Cuts a reply text into a flat list of tag items and text items, and splits
// one tag into its name and attribute lines. A deliberately small subset of
// XML: no entities, comments, processing instructions or doctypes.
#include <string>
#include <string_view>
#include <vector>

namespace discover {

struct TagItem {
  bool IsTag = false;  // true: a tag's inner text; false: text between tags
  std::string Text;
};

using TagList = std::vector<TagItem>;

// The items of text. Bytes outside 0x20..0x7F are dropped outside CDATA sections; an
// unterminated tag at the end is dropped.
TagList SplitTags(const std::string& text);

// Appends one item unless its trimmed text is empty or starts with "?xml".
void AddTagItem(bool isTag, std::string_view text, TagList& list);

struct SplitTagResult {
  std::string Name;
  std::vector<std::string> Attributes;
};

// Name up to the first blank/TAB/CR/LF; after it, blank-separated pieces of
// the form name=value (anything, '=' not first) become attribute lines as written.
SplitTagResult SplitTag(std::string_view tagText);

}  // namespace discover
