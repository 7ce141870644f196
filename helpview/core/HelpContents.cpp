/*
 * Turns the text of contents.txt and contexts.txt into entries plus "file:line: " problems. Both
 * readers cut the text into lines with Lines and each line into tab-separated fields with Fields.
 * A line with the wrong fields is reported and dropped. A bad indent, a repeated key or a wrong
 * context anchor is reported, but its entry is still kept. SplitTarget separates page and anchor
 * for these readers and for the index.
 */
#include "helpview/core/HelpContents.h"

#include <algorithm>
#include <set>

namespace helpview {

namespace {

// Indent 4 gives level 2; indent 3 fails the check in ReadContents yet still counts as level 1
// through integer division.
constexpr int IndentPerLevel = 2;
constexpr std::string_view ContextAnchorPrefix = "ctx-";

// The lines of a text file; a last line without its line end counts, a CR before the
// line end does not.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A final line end leaves start equal to the size and ends the loop, so no empty last line is
    // added; an empty text gives no lines.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Empty fields are kept: "a\t" gives "a" and "", and a line without a tab gives one field.
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool IsBlankText(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

std::string Where(const char* file, std::size_t line) { return std::string(file) + ":" + std::to_string(line) + ": "; }

}  // namespace

TargetParts SplitTarget(std::string_view target) {
  const std::size_t hash = target.find('#');
  // The parts are views into target, so target must outlive them; "page.html#" yields an empty
  // anchor, the same as no '#'.
  if (hash == std::string_view::npos) return {.Page = target, .Anchor = {}};
  return {.Page = target.substr(0, hash), .Anchor = target.substr(hash + 1)};
}

HelpTable<ContentsEntry> ReadContents(std::string_view text) {
  HelpTable<ContentsEntry> table;
  // Starting at -1 lets the first line take level 0 only, since any deeper level exceeds depth +
  // 1.
  int depth = -1;
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    // An all-blank line has no non-blank, so npos is clamped to the size and the rest of the line
    // is empty.
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const int level = static_cast<int>(indent) / IndentPerLevel;
    if (indent % IndentPerLevel != 0 || level > depth + 1 || (n == 0 && indent != 0))
      table.Problems.push_back(Where(ContentsFile, n + 1) + "indent by two blanks per level, one level at a time");
    // Taken even from a faulty line, so the next line is judged against this one's level.
    depth = level;
    const std::vector<std::string_view> fields = Fields(line.substr(indent));
    if (fields.size() != 2 || IsBlankText(fields[1])) {
      table.Problems.push_back(Where(ContentsFile, n + 1) + "want 'page.html[#anchor]<TAB>Title'");
      continue;
    }
    table.Entries.push_back({.Depth = level, .Target = std::string(fields[0]), .Title = std::string(fields[1])});
  }
  return table;
}

HelpTable<ContextEntry> ReadContexts(std::string_view text) {
  HelpTable<ContextEntry> table;
  std::set<std::string_view> keys;
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string_view> fields = Fields(lines[n]);
    const std::string where = Where(ContextsFile, n + 1);
    if (fields.size() != 3 || IsBlankText(fields[0]) || IsBlankText(fields[1]) || IsBlankText(fields[2])) {
      table.Problems.push_back(where + "want 'context<TAB>page.html#ctx-context<TAB>what it is'");
      continue;
    }
    const std::string_view key = fields[0];
    // A repeated key is reported yet kept; HelpIndex::ContextTarget returns the first entry with
    // that key.
    if (!keys.insert(key).second) table.Problems.push_back(where + "context " + std::string(key) + " twice");
    // Key 42 needs a target such as "page.html#ctx-42"; whether the page exists is not checked
    // here.
    if (SplitTarget(fields[1]).Anchor != std::string(ContextAnchorPrefix) + std::string(key))
      table.Problems.push_back(where + "anchor of context " + std::string(key) + " must be ctx-" + std::string(key));
    table.Entries.push_back(
        {.Key = std::string(key), .Target = std::string(fields[1]), .What = std::string(fields[2])});
  }
  return table;
}

}  // namespace helpview
