#pragma once
// One help page as the help window and its checks see it: title, keywords, anchors,
// links and the plain body text for the search, read from the page's HTML.
//
// The pages are written as well-formed XHTML with a small set of tags that the help
// browser shows; what breaks those rules is listed in Problems, with its line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helpview {

// A place in the body text that a link can reach: an anchor, and the text of the
// heading it stands in or, outside a heading, of the heading above it ("" for none).
struct HelpSection {
  std::string Anchor;
  std::string Heading;
  std::size_t TextStart = 0;  // offset into HelpPage::Text
};

struct HelpPage {
  std::string Name;  // "sensor-list.html"
  std::string Title;
  std::vector<std::string> Keywords;  // from <meta name="keywords">, in page order
  std::vector<std::string> Anchors;   // names and ids a link may point at, in page order
  std::vector<std::string> Links;     // href values as written
  std::string Text;                   // body text, entities decoded, blanks folded
  std::vector<HelpSection> Sections;  // one per anchor, in text order
  std::vector<std::string> Problems;  // "line 12: ..." for what is malformed

  [[nodiscard]] bool HasAnchor(std::string_view anchor) const;
  // The section that holds the text at offset; null before the first anchor.
  [[nodiscard]] const HelpSection* SectionAt(std::size_t offset) const;
};

HelpPage ReadHelpPage(const std::string& name, std::string_view html);

// The tags a page may use: the ones the help browser shows as meant.
[[nodiscard]] bool IsHelpTag(std::string_view tag);

}  // namespace helpview
