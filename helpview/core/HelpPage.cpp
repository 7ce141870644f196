/*
 * Reads one help page's HTML in a single pass, reporting each deviation as "line N: ..." and going
 * on rather than stopping. PageReader::Read moves pos_ along the text and hands each '<' to the
 * doctype, comment, end-tag or start-tag readers, and plain text to ReadText. open_ is the stack
 * of open elements. StartElement, AddText, AddAnchor and EndElement share it with breakPending_,
 * heading_, headingSections_ and lastHeading_ to fold blanks and to give each section the heading
 * it stands under. The finished HelpPage holds the title, folded body text, links, keywords,
 * anchors and sections, which HasAnchor and SectionAt then query.
 */
#include "helpview/core/HelpPage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace helpview {

namespace {

// What Qt's text browser shows as meant; anything else it drops or shows oddly.
constexpr std::array<std::string_view, 32> HelpTags = {
    "html", "head", "title", "meta", "body", "h1", "h2", "h3", "h4", "p",  "ul", "ol", "li", "table",  "tr",  "th",
    "td",   "code", "pre",   "b",    "i",    "a",  "br", "hr", "dl", "dt", "dd", "tt", "em", "strong", "sub", "sup"};
// Tags inside a run of text: a word goes on across them.
constexpr std::array<std::string_view, 9> InlineTags = {"a", "b", "i", "code", "tt", "em", "strong", "sub", "sup"};
// Tags whose name or id a link may point at.
constexpr std::array<std::string_view, 6> AnchorTags = {"a", "h1", "h2", "h3", "p", "td"};
// h4 names sections but is not an anchor tag, so only an <a> inside an h4 gives it an anchor.
constexpr std::array<std::string_view, 4> HeadingTags = {"h1", "h2", "h3", "h4"};
constexpr std::array<std::string_view, 2> AnchorAttributes = {"name", "id"};

constexpr std::string_view CommentOpen = "<!--";
constexpr std::string_view CommentClose = "-->";
// Compared against lower-cased input, so "<!DOCTYPE html>" matches.
constexpr std::string_view Doctype = "<!doctype";

// Tags that hold nothing and must close themselves to keep the page well-formed.
constexpr std::array<std::string_view, 3> EmptyTags = {"br", "hr", "meta"};

template <std::size_t N>
bool IsOneOf(std::string_view text, const std::array<std::string_view, N>& list) {
  // Case-sensitive; tag names reach here already lower-cased by ReadName.
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameChar(char c) {
  // A '<' followed by any of these characters is read as a start tag.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

std::string EmptyTagHint(std::string_view tag) {
  // Shown when an end tag finds an open br, hr or meta written without "/>".
  return IsOneOf(tag, EmptyTags) ? " (write <" + std::string(tag) + "/>)" : std::string();
}

// Example: 0x2014 becomes E2 80 94, the three-byte form for code points below 0x10000.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// "#8212" or "#x2014": the code point, 0 when the text is none.
uint32_t NumericEntity(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return 0;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  std::string_view digits = body.substr(hex ? 2 : 1);
  // At most seven digits keeps the value inside uint32_t before the range check.
  if (digits.empty() || digits.size() > 7) return 0;
  uint32_t code = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return 0;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  // "&#0;" also yields 0, so Decode reports it as an unknown entity.
  return code <= 0x10FFFF ? code : 0;
}

const char* NamedEntity(std::string_view name) {
  // The five that XML knows without a declaration.
  static constexpr std::pair<std::string_view, const char*> Named[] = {
      {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
  for (const auto& [entity, text] : Named)
    if (entity == name) return text;
  return nullptr;
}

struct Attribute {
  std::string Name;
  std::string Value;
};

class PageReader {
 public:
  // html_ is a view, so the text must outlive the reader; ReadHelpPage uses it within one call.
  PageReader(const std::string& name, std::string_view html) : html_(html) { page_.Name = name; }

  HelpPage Read() {
    SkipDoctype();
    while (pos_ < html_.size()) {
      if (html_[pos_] != '<') {
        ReadText();
      } else if (html_.substr(pos_, CommentOpen.size()) == CommentOpen) {
        SkipComment();
      } else if (pos_ + 1 < html_.size() && html_[pos_ + 1] == '/') {
        ReadEndTag();
      } else if (pos_ + 1 < html_.size() && IsNameChar(html_[pos_ + 1])) {
        ReadStartTag();
      } else {
        Problem(pos_, "'<' that starts no tag: write &lt;");
        ++pos_;
      }
    }
    // Elements left open at the end are reported innermost first, on the last line.
    for (auto open = open_.rbegin(); open != open_.rend(); ++open)
      Problem(html_.size(), "<" + *open + "> is never closed");
    return std::move(page_);
  }

 private:
  void Problem(std::size_t at, const std::string& text) {
    const std::size_t line = 1 + std::count(html_.begin(), html_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    page_.Problems.push_back("line " + std::to_string(line) + ": " + text);
  }

  void SkipDoctype() {
    while (pos_ < html_.size() && IsBlank(html_[pos_])) ++pos_;
    // Leading blanks are skipped whether or not a doctype follows; a doctype is only recognised at
    // the start.
    if (Lower(html_.substr(pos_, Doctype.size())) != Doctype) return;
    const std::size_t end = html_.find('>', pos_);
    pos_ = end == std::string_view::npos ? html_.size() : end + 1;
  }

  void SkipComment() {
    // The search starts after "<!--", so "<!-->" does not count as closed.
    const std::size_t end = html_.find(CommentClose, pos_ + CommentOpen.size());
    if (end == std::string_view::npos) {
      Problem(pos_, "comment without -->");
      // An unclosed comment swallows the rest of the page.
      pos_ = html_.size();
      return;
    }
    pos_ = end + CommentClose.size();
  }

  std::string ReadName() {
    const std::size_t start = pos_;
    while (pos_ < html_.size() && IsNameChar(html_[pos_])) ++pos_;
    // Lower-casing lets <P> pair with </p>.
    return Lower(html_.substr(start, pos_ - start));
  }

  void SkipBlanks() {
    while (pos_ < html_.size() && IsBlank(html_[pos_])) ++pos_;
  }

  // Leaves pos_ after the next '>' once a tag cannot be read.
  void SkipTag() {
    const std::size_t end = html_.find('>', pos_);
    pos_ = end == std::string_view::npos ? html_.size() : end + 1;
  }

  void ReadEndTag() {
    const std::size_t at = pos_;
    pos_ += 2;
    const std::string tag = ReadName();
    SkipBlanks();
    // A malformed end tag is still applied after being reported.
    if (pos_ >= html_.size() || html_[pos_] != '>') {
      Problem(at, "end tag </" + tag + " is not closed by '>'");
      SkipTag();
    } else {
      ++pos_;
    }
    EndElement(tag, at);
  }

  void ReadStartTag() {
    const std::size_t at = pos_;
    ++pos_;
    const std::string tag = ReadName();
    std::vector<Attribute> attributes;
    for (;;) {
      SkipBlanks();
      // At the end of the text the tag is never started, so it is not reported again as never
      // closed.
      if (pos_ >= html_.size()) {
        Problem(at, "<" + tag + " is not closed by '>'");
        return;
      }
      if (html_[pos_] == '>') {
        ++pos_;
        StartElement(tag, attributes, at);
        return;
      }
      // "<br/>" is started and ended at once; "<br>" stays open until some end tag closes it.
      if (html_.substr(pos_, 2) == "/>") {
        pos_ += 2;
        StartElement(tag, attributes, at);
        EndElement(tag, at);
        return;
      }
      std::optional<Attribute> attribute = ReadAttribute(tag, at);
      // A bad attribute drops the whole tag, so its later end tag is reported as closing nothing.
      if (!attribute) {
        SkipTag();
        return;
      }
      attributes.push_back(std::move(*attribute));
    }
  }

  std::optional<Attribute> ReadAttribute(const std::string& tag, std::size_t at) {
    Attribute attribute{.Name = ReadName(), .Value = {}};
    SkipBlanks();
    if (attribute.Name.empty() || pos_ >= html_.size() || html_[pos_] != '=') {
      Problem(at, "<" + tag + ">: every attribute needs a value in quotes");
      return std::nullopt;
    }
    ++pos_;
    SkipBlanks();
    const char quote = pos_ < html_.size() ? html_[pos_] : '\0';
    // The value runs to the next copy of its own quote; a missing quote on either side is
    // reported.
    const std::size_t end = quote == '"' || quote == '\'' ? html_.find(quote, pos_ + 1) : std::string_view::npos;
    if (end == std::string_view::npos) {
      Problem(at, "<" + tag + " " + attribute.Name + "=...>: put the value in quotes");
      return std::nullopt;
    }
    // Decoded, so entities in href, keyword or anchor values come out as text.
    attribute.Value = Decode(html_.substr(pos_ + 1, end - pos_ - 1), pos_);
    pos_ = end + 1;
    return attribute;
  }

  void ReadText() {
    const std::size_t start = pos_;
    const std::size_t end = html_.find('<', pos_);
    pos_ = end == std::string_view::npos ? html_.size() : end;
    const std::string text = Decode(html_.substr(start, pos_ - start), start);
    // Title text is folded when </title> closes; text outside both title and body is dropped.
    if (IsOpen("title")) {
      page_.Title += text;
    } else if (IsOpen("body")) {
      AddText(text);
    }
  }

  std::string Decode(std::string_view raw, std::size_t at) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      // Without a ';' the body is empty and the entity is reported as unknown.
      const std::size_t semicolon = raw.find(';', i);
      const std::string_view body =
          semicolon == std::string_view::npos ? std::string_view() : raw.substr(i + 1, semicolon - i - 1);
      if (const uint32_t code = NumericEntity(body)) {
        AppendUtf8(out, code);
      } else if (const char* named = NamedEntity(body)) {
        out += named;
      } else {
        Problem(at + i, "'&' that starts no known entity: write &amp; or a number such as &#8212;");
        // The '&' is kept and reading goes on from the next character, so the rest is copied as
        // plain text.
        out += '&';
        continue;
      }
      // The loop's increment then moves past the ';'.
      i = semicolon;
    }
    return out;
  }

  // Body text with every run of blanks folded into one blank.
  void AddText(const std::string& text) {
    // Blanks only set breakPending_; one blank is written before the next visible character and
    // never at the start, so "a  \n b" becomes "a b".
    for (char c : text) {
      if (IsBlank(c)) {
        breakPending_ = true;
        continue;
      }
      // The heading text gets its own single blank, never a leading one.
      if (breakPending_ && !page_.Text.empty()) page_.Text += ' ';
      if (breakPending_ && InHeading() && !heading_.empty()) heading_ += ' ';
      breakPending_ = false;
      page_.Text += c;
      if (InHeading()) heading_ += c;
    }
  }

  bool IsOpen(std::string_view tag) const { return std::find(open_.begin(), open_.end(), tag) != open_.end(); }
  bool InHeading() const {
    return std::any_of(open_.begin(), open_.end(), [](const std::string& t) { return IsOneOf(t, HeadingTags); });
  }

  void StartElement(const std::string& tag, const std::vector<Attribute>& attributes, std::size_t at) {
    if (!IsHelpTag(tag)) Problem(at, "tag <" + tag + "> is not shown by the help browser");
    // Block tags break words: "<p>a</p><p>b</p>" gives "a b", while "<b>re</b>do" stays "redo".
    if (!IsOneOf(tag, InlineTags)) breakPending_ = true;
    // Only the outermost heading resets the collected text and pending sections.
    if (IsOneOf(tag, HeadingTags) && !InHeading()) {
      heading_.clear();
      headingSections_.clear();
    }
    for (const Attribute& attribute : attributes) {
      if (attribute.Name == "style") Problem(at, "style attribute on <" + tag + ">");
      if (tag == "a" && attribute.Name == "href") page_.Links.push_back(attribute.Value);
      // NameIs checks the whole attribute list, so name="keywords" may come before or after
      // content.
      if (tag == "meta" && attribute.Name == "content" && NameIs(attributes, "keywords")) AddKeywords(attribute.Value);
      if (IsOneOf(tag, AnchorTags) && IsOneOf(std::string_view(attribute.Name), AnchorAttributes) &&
          !attribute.Value.empty())
        AddAnchor(tag, attribute.Value, at);
    }
    open_.push_back(tag);
  }

  static bool NameIs(const std::vector<Attribute>& attributes, std::string_view name) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const Attribute& a) { return a.Name == "name" && a.Value == name; });
  }

  void AddKeywords(const std::string& list) {
    std::size_t start = 0;
    // The <= admits the piece after a final comma; "print, printer ,," gives "print" and
    // "printer", and an empty list gives none.
    while (start <= list.size()) {
      std::size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      std::string keyword = list.substr(start, comma - start);
      keyword.erase(0, keyword.find_first_not_of(" \t\r\n"));
      // An all-blank piece is already empty here, and find_last_not_of's npos + 1 wraps to 0, so
      // erase(0) is harmless.
      keyword.erase(keyword.find_last_not_of(" \t\r\n") + 1);
      if (!keyword.empty()) page_.Keywords.push_back(keyword);
      start = comma + 1;
    }
  }

  void AddAnchor(const std::string& tag, const std::string& name, std::size_t at) {
    // A repeat is only reported on <a>, and the name is added again either way.
    if (page_.HasAnchor(name) && tag == "a") Problem(at, "anchor '" + name + "' twice");
    page_.Anchors.push_back(name);
    // A place outside a heading is named after the heading above it.
    page_.Sections.push_back({.Anchor = name, .Heading = lastHeading_, .TextStart = page_.Text.size()});
    // Anchors in or on a heading get that heading's text once its outermost tag closes.
    if (InHeading() || IsOneOf(tag, HeadingTags)) headingSections_.push_back(page_.Sections.size() - 1);
  }

  void EndElement(const std::string& tag, std::size_t at) {
    // Searched from the innermost element, so the nearest open element of that name is matched.
    const auto open = std::find(open_.rbegin(), open_.rend(), tag);
    if (open == open_.rend()) {
      Problem(at, "</" + tag + "> closes nothing");
      return;
    }
    // Closing an outer element also closes those inside it; only the innermost is named, so
    // "<p><b>x</p>" reports "</p> closes <b>".
    if (open != open_.rbegin())
      Problem(at, "</" + tag + "> closes <" + open_.back() + ">" + EmptyTagHint(open_.back()));
    // prev(open.base()) is the matched element itself, so it is erased along with everything
    // opened after it.
    open_.erase(std::prev(open.base()), open_.end());
    if (!IsOneOf(tag, InlineTags)) breakPending_ = true;
    // Only when the outermost heading closes are its sections named and lastHeading_ set.
    if (IsOneOf(tag, HeadingTags) && !InHeading()) {
      for (std::size_t section : headingSections_) page_.Sections[section].Heading = heading_;
      headingSections_.clear();
      lastHeading_ = heading_;
    }
    // The title's blanks are folded and trimmed at its close: "  Saving\n files " becomes "Saving
    // files".
    if (tag == "title") {
      std::string folded;
      for (char c : page_.Title) {
        if (IsBlank(c) && (folded.empty() || folded.back() == ' ')) continue;
        folded += IsBlank(c) ? ' ' : c;
      }
      while (!folded.empty() && folded.back() == ' ') folded.pop_back();
      page_.Title = folded;
    }
  }

  std::string_view html_;
  std::size_t pos_ = 0;
  HelpPage page_;
  std::vector<std::string> open_;  // the elements open at pos_, outermost first
  // Set by a blank or by a block tag's start or end since the last visible character was written.
  bool breakPending_ = false;
  std::string heading_;                       // text of the heading open now
  std::vector<std::size_t> headingSections_;  // sections whose anchor stands in it
  std::string lastHeading_;                   // text of the last heading closed
};

}  // namespace

bool IsHelpTag(std::string_view tag) { return IsOneOf(tag, HelpTags); }

bool HelpPage::HasAnchor(std::string_view anchor) const {
  return std::find(Anchors.begin(), Anchors.end(), anchor) != Anchors.end();
}

// Sections are added as the text grows, so TextStart never decreases; this returns the last
// section starting at or before offset, null before the first, and the last of several at one
// offset.
const HelpSection* HelpPage::SectionAt(std::size_t offset) const {
  const HelpSection* found = nullptr;
  for (const HelpSection& section : Sections) {
    if (section.TextStart > offset) break;
    found = &section;
  }
  return found;
}

HelpPage ReadHelpPage(const std::string& name, std::string_view html) { return PageReader(name, html).Read(); }

}  // namespace helpview
