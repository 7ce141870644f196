/*
 * Parses INI text in place: IniLines walks a view as line offsets, ClassifyIniLine sorts each
 * line's text into header, key, bare or other, and FindIniSection, FindIniKey and IniKeysEnd
 * combine the two to locate a section, a key or where a section's keys stop. Every name is trimmed
 * of blanks and compared with ASCII case folding, so a name written with other case or spacing
 * still matches.
 */
#include "toolkit/IniText.h"

namespace toolkit {

namespace {

constexpr std::string_view Blanks = " \t\r";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

char UpperAsciiByte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IniLines::Next(IniLine& line) {
  if (pos_ >= text_.size()) return false;
  line.Begin = pos_;
  const std::size_t lf = text_.find('\n', pos_);
  if (lf == std::string_view::npos) {
    line.TextEnd = line.End = text_.size();
  } else {
    line.End = lf + 1;
    // A '\r' before the '\n' is kept out of the line's text, so CRLF files classify like LF ones;
    // the lf > pos_ test keeps a line that is only "\n" from looking back into the line before.
    line.TextEnd = lf > pos_ && text_[lf - 1] == '\r' ? lf - 1 : lf;
  }
  pos_ = line.End;
  return true;
}

std::string_view TrimIniBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  // All blanks gives an empty view, which ClassifyIniLine then reads as a blank line.
  if (first == std::string_view::npos) return {};
  // Example: " a b\t" has first 1 and last 3, so the length is 3 and the result is "a b".
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

bool SameIniName(std::string_view a, std::string_view b) {
  // Different lengths never match; only a..z are folded, so bytes outside ASCII must match
  // exactly.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiByte(a[i]) != UpperAsciiByte(b[i])) return false;
  return true;
}

IniLineInfo ClassifyIniLine(std::string_view lineText) {
  // The limit is measured before trimming, so an overlong line is Other even when it is mostly
  // blanks.
  if (lineText.size() > MaxIniLineLength) return {};
  const std::string_view t = TrimIniBlanks(lineText);
  // Comment marks are checked after trimming, so "  ; note" is a comment too.
  if (t.empty() || t[0] == ';' || t[0] == '#') return {};
  if (t[0] == '[') {
    const std::size_t close = t.find(']');
    // "[name" without ']' falls through and is read as a key or bare line, e.g. "[a=b" becomes key
    // "[a".
    if (close != std::string_view::npos)
      return {.Kind = IniLineKind::Header, .Name = TrimIniBlanks(t.substr(1, close - 1)), .Value = {}};
  }
  // Split at the first '=' of the untrimmed line: "a = b = c" gives key "a" and value "b = c".
  const std::size_t eq = lineText.find('=');
  if (eq == std::string_view::npos) return {.Kind = IniLineKind::Bare, .Name = {}, .Value = {}};
  return {.Kind = IniLineKind::Key,
          .Name = TrimIniBlanks(lineText.substr(0, eq)),
          .Value = TrimIniBlanks(lineText.substr(eq + 1))};
}

std::size_t CountOverlongIniLines(std::string_view text) {
  std::size_t count = 0;
  IniLines lines(text);
  for (IniLine line; lines.Next(line);)
    if (line.TextEnd - line.Begin > MaxIniLineLength) ++count;
  return count;
}

std::size_t IniByteOrderMarkSize(std::string_view bytes) { return bytes.starts_with(Utf8Bom) ? Utf8Bom.size() : 0; }

std::string_view IniLineEndStyle(std::string_view text) {
  const std::size_t lf = text.find('\n');
  // Only the first line decides; a text with no '\n' or starting with "\n" gets "\n".
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::optional<IniLine> FindIniSection(std::string_view text, std::string_view name, std::size_t from) {
  // Trimmed like the names in the file, so that what a write stored is found again.
  name = TrimIniBlanks(name);
  IniLines lines(text, from);
  for (IniLine line; lines.Next(line);) {
    const IniLineInfo info = ClassifyIniLine(IniLineText(text, line));
    if (info.Kind == IniLineKind::Header && SameIniName(info.Name, name)) return line;
  }
  return std::nullopt;
}

std::size_t IniKeysEnd(std::string_view text, const IniLine& header) {
  // Starts at header.End, so a section with no key lines ends right after its header, and comments
  // or blanks after its last key are left outside.
  std::size_t keysEnd = header.End;
  IniLines lines(text, header.End);
  for (IniLine line; lines.Next(line);) {
    const IniLineKind kind = ClassifyIniLine(IniLineText(text, line)).Kind;
    if (kind == IniLineKind::Header) break;
    if (kind == IniLineKind::Key || kind == IniLineKind::Bare) keysEnd = line.End;
  }
  return keysEnd;
}

std::optional<IniKeyLine> FindIniKey(std::string_view text, const IniLine& header, std::string_view key) {
  key = TrimIniBlanks(key);
  IniLines lines(text, header.End);
  for (IniLine line; lines.Next(line);) {
    const IniLineInfo info = ClassifyIniLine(IniLineText(text, line));
    // The search stops at the next header, so a key of a later section never matches; bare lines
    // never match because their Kind is not Key.
    if (info.Kind == IniLineKind::Header) break;
    if (info.Kind == IniLineKind::Key && SameIniName(info.Name, key)) return IniKeyLine{.Line = line, .Info = info};
  }
  return std::nullopt;
}

}  // namespace toolkit
