#pragma once
// The contents tree of a help folder (contents.txt) and its table of help contexts
// (contexts.txt), read with what is wrong in each line.
//
// contents.txt: one entry a line, "page.html[#anchor]" TAB title, indented by two
// blanks per level below its parent.
// contexts.txt: one context a line, key TAB "page.html#ctx-<key>" TAB what it is; the
// key is what a control carries (a number in Traffic, a name in Discover).
#include <string>
#include <string_view>
#include <vector>

namespace helpview {

struct ContentsEntry {
  int Depth = 0;       // 0 for the top level
  std::string Target;  // "page.html" or "page.html#anchor"
  std::string Title;
};

struct ContextEntry {
  std::string Key;
  std::string Target;
  std::string What;
};

// A file's lines, each with the problem found in it ("contents.txt:3: ...").
template <typename Entry>
struct HelpTable {
  std::vector<Entry> Entries;
  std::vector<std::string> Problems;
};

constexpr char ContentsFile[] = "contents.txt";
constexpr char ContextsFile[] = "contexts.txt";

HelpTable<ContentsEntry> ReadContents(std::string_view text);
HelpTable<ContextEntry> ReadContexts(std::string_view text);

// "page.html#anchor" split at the first '#'.
struct TargetParts {
  std::string_view Page;
  std::string_view Anchor;
};
TargetParts SplitTarget(std::string_view target);

}  // namespace helpview
