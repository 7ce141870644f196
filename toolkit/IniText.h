#pragma once
// The INI text format, read in place: lines are offsets into the file's bytes and names
// and values are views into them, so reading allocates nothing per line or byte.
//
// Rules for odd files (a settings file is edited by hand):
// - a line "[name]" (blanks around allowed) opens a section; text after ']' is ignored;
// - lines starting with ';' or '#' are comments, blank lines are blank: both are
//   neither keys nor values and are kept as they stand;
// - a line with '=' is a key line, split at its first '='; key and value are trimmed;
// - a line without '=' inside a section is a bare line: it is listed by
//   ReadSectionLines but is no key, so reads never match it;
// - a line longer than MaxIniLineLength is skipped like a comment: never a header,
//   key or bare line, and kept as it stands when the file is written;
// - a section or key present twice: reads and writes take the first occurrence,
//   EraseSection removes every occurrence;
// - lines before the first section belong to no section and are only kept.
#include <cstddef>
#include <optional>
#include <string_view>

namespace toolkit {

// A settings line is a few dozen bytes; a line this long belongs to some other file.
constexpr std::size_t MaxIniLineLength = 64 * 1024;

// One line as offsets into the text; its end is "\r\n", "\n" or none (the last line).
struct IniLine {
  std::size_t Begin = 0;
  std::size_t TextEnd = 0;  // where the line end starts
  std::size_t End = 0;      // after the line end
};

// Walks the lines of text from an offset at a line start.
class IniLines {
 public:
  explicit IniLines(std::string_view text, std::size_t from = 0) : text_(text), pos_(from) {}
  bool Next(IniLine& line);

 private:
  std::string_view text_;
  std::size_t pos_;
};

enum class IniLineKind {
  Other,  // blank, comment or overlong
  Header,
  Key,
  Bare,
};

struct IniLineInfo {
  IniLineKind Kind = IniLineKind::Other;
  std::string_view Name;   // the section of a header, the key of a key line
  std::string_view Value;  // the value of a key line
};

[[nodiscard]] IniLineInfo ClassifyIniLine(std::string_view lineText);
[[nodiscard]] std::string_view TrimIniBlanks(std::string_view text);
// Names compare without regard to the case of a..z.
[[nodiscard]] bool SameIniName(std::string_view a, std::string_view b);
[[nodiscard]] std::size_t CountOverlongIniLines(std::string_view text);

// Bytes of a UTF-8 byte order mark at the start of a file (0 or 3). Left on the first
// line, the mark would hide the section that line opens.
[[nodiscard]] std::size_t IniByteOrderMarkSize(std::string_view bytes);
// "\r\n" when the text's first line ends so, else "\n": the style of added lines.
[[nodiscard]] std::string_view IniLineEndStyle(std::string_view text);

// The header line of the first section named name (trimmed of blanks, like the names in
// the file) that starts at or after from.
[[nodiscard]] std::optional<IniLine> FindIniSection(std::string_view text, std::string_view name, std::size_t from = 0);

// Where the section under header stops holding keys: after its last key or bare line,
// or header.End without any. Comments and blanks after that belong to what follows.
[[nodiscard]] std::size_t IniKeysEnd(std::string_view text, const IniLine& header);

struct IniKeyLine {
  IniLine Line;
  IniLineInfo Info;
};

// The first key line named key (trimmed of blanks) in the section under header.
[[nodiscard]] std::optional<IniKeyLine> FindIniKey(std::string_view text, const IniLine& header, std::string_view key);

// The text of a line, without its end.
[[nodiscard]] inline std::string_view IniLineText(std::string_view text, const IniLine& line) {
  return text.substr(line.Begin, line.TextEnd - line.Begin);
}

}  // namespace toolkit
