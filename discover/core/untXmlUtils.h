#pragma once
// Cuts a reply text into a flat list of tag items and text items, and splits
// one tag into its name and attribute lines. A deliberately small subset of
// XML: no entities, comments, processing instructions or doctypes.
#include <string>
#include <vector>

struct TTagRecord {
  bool IsTag = false;  // true: a tag's inner text; false: text between tags
  std::string Text;
};

using TTagList = std::vector<TTagRecord>;

// Fills list (cleared first) from text. Bytes outside 0x20..0x7F are dropped
// outside CDATA sections; an unterminated tag at the end is dropped.
void SplitTags(const std::string& text, TTagList& list);

// Appends one item unless its trimmed text is empty or starts with "?xml".
void AddTagItem(bool isTag, const std::string& text, TTagList& list);

// Name up to the first blank/TAB/CR/LF; after it, blank-separated pieces of
// the form name=value (anything, '=' not first) become attribute lines as written.
void SplitTag(const std::string& tagText, std::string& name, std::vector<std::string>& attributes);

// Text with leading and trailing blanks removed.
std::string TrimBlanks(const std::string& text);
