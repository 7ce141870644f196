// XML reader: the element tree of a reply text.
#include <gtest/gtest.h>

#include <string>

#include "discover/core/XmlParser.h"

using namespace discover;

namespace {

// Indented dump: one line per element, "name [attr|attr] 'text'".
void DumpInto(const XmlElement& element, int depth, std::string& out) {
  // Each level of depth adds two blanks. Empty attribute lists and empty text leave no trace, so
  // "a\n" means an element with neither.
  out += std::string(2 * depth, ' ') + element.Name;
  if (!element.Attributes.empty()) {
    out += " [";
    for (std::size_t i = 0; i < element.Attributes.size(); ++i) out += (i ? "|" : "") + element.Attributes[i];
    out += "]";
  }
  if (!element.Text.empty()) out += " '" + element.Text + "'";
  out += "\n";
  // This recursion follows the tree depth, so it is only used on the shallow case trees; the
  // deep-nesting test walks its tree with a loop instead.
  for (const auto& child : element.Children) DumpInto(*child, depth + 1, out);
}

std::string Dump(const XmlParser& parser) {
  std::string out;
  // A failed or empty parse leaves no document element, and the dump is then the empty string that
  // the cases expect.
  if (parser.DocumentElement()) DumpInto(*parser.DocumentElement(), 0, out);
  return out;
}

struct ParseCase {
  const char* Label;
  std::string Input;
  bool Ok;
  std::string Tree;  // dump of the document element, "" for none
};

// Makes gtest print a failing case by its label instead of dumping the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.Label; }

class XmlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XmlParse, BuildsTree) {
  const ParseCase& c = GetParam();
  XmlParser parser;
  EXPECT_EQ(parser.Parse(c.Input), c.Ok);
  EXPECT_EQ(Dump(parser), c.Tree);
  // Parse replaces the tree completely and a failed parse leaves none.
  EXPECT_EQ(parser.Root().ChildCount(), c.Tree.empty() ? 0 : 1);
}

// The cases fix the parser's rules. Quotes in attributes are not interpreted, so a quoted value
// splits at its blank. Bytes above 0x7F are dropped outside CDATA. The last text item of an
// element replaces earlier ones. Only the first top-level element is kept.
const ParseCase ParseCases[] = {
    {"declaration_skipped", "<?xml version=\"1.0\"?><DISC><ID>A</ID></DISC>", true, "DISC\n  ID 'A'\n"},
    {"line_breaks_and_tabs_vanish", "<DISC>\r\n\t<ID>\r\nA\r\n</ID>\r\n</DISC>", true, "DISC\n  ID 'A'\n"},
    {"blanks_inside_text_stay", "<a> A </a>", true, "a ' A '\n"},
    {"quotes_not_interpreted", "<a x='1 2'></a>", true, "a [x='1]\n"},
    {"attribute_pieces_filtered", "<a  =x y=1 z w=\"2\"></a>", true, "a [y=1|w=\"2\"]\n"},
    {"empty_text_fails", "", false, ""},
    {"text_without_tags", "just text", true, ""},
    {"open_child_fails", "<a><b></a>", false, ""},
    {"unterminated_closing_tag_fails", "<a>t</a", false, ""},
    {"case_of_closing_tag_matters", "<DISC></disc>", false, ""},
    {"self_closing_document", "<a/>", true, "a\n"},
    {"self_closing_child_then_siblings", "<a><b/><c>x</c><d /></a>", true, "a\n  b\n  c 'x'\n  d\n"},
    {"cdata_kept_raw", "<a><![CDATA[x<y\r\n\x80]]></a>", true, "a 'x<y\r\n\x80'\n"},
    {"cdata_marker_any_case", "<a><![cdata[<b>]]></a>", true, "a '<b>'\n"},
    {"unclosed_cdata_read_as_text", "<a><![CDATA[x</a>", true, "a '[CDATA[x'\n"},
    {"unclosed_cdata_twice", "<a><![CDATA[x<![CDATA[y</a>", true, "a '[CDATA[x[CDATA[y'\n"},
    {"cdata_closed_then_unclosed", "<a><![CDATA[1]]><![CDATA[2</a>", true, "a '1[CDATA[2'\n"},
    {"blank_before_gt_matches", "<a>x</a >", true, "a 'x'\n"},
    {"blank_after_slash_does_not", "<a>x</ a>", false, ""},
    {"high_bytes_dropped_outside_cdata", "<a\x80z>t\xffu</a\x80z>", true, "az 'tu'\n"},
    {"last_text_item_wins", "<a>1<b/>2</a>", true, "a '2'\n  b\n"},
    {"text_before_first_tag_ignored", "lead<a>x</a>", true, "a 'x'\n"},
    {"only_first_top_level_element", "<a/><b></b>", true, "a\n"},
    {"rest_after_document_ignored", "<a></a><b><c>", true, "a\n"},
    {"closing_text_is_still_text", "<a>/a</a>", true, "a '/a'\n"},
    {"repeated_children_kept_in_order", "<a><i>1</i><i>2</i></a>", true, "a\n  i '1'\n  i '2'\n"},
};

// The label becomes the name of each instantiated test, so labels must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XmlParse, ::testing::ValuesIn(ParseCases),
                         [](const auto& testCase) { return std::string(testCase.param.Label); });

// A failed parse must drop the tree of an earlier successful parse, not leave it in place.
TEST(XmlParse, FailedParseClearsEarlierTree) {
  XmlParser parser;
  ASSERT_TRUE(parser.Parse("<a><b/></a>"));
  EXPECT_FALSE(parser.Parse("<a><b>"));
  EXPECT_EQ(parser.DocumentElement(), nullptr);
  ASSERT_TRUE(parser.Parse("<c/>"));
  EXPECT_EQ(Dump(parser), "c\n");
  EXPECT_FALSE(parser.Parse(""));
  EXPECT_EQ(parser.DocumentElement(), nullptr);
}

// Hostile nesting must neither overflow the stack while building nor while freeing.
TEST(XmlParse, DeepNestingNeedsNoStack) {
  // This depth is large enough that one level of recursion per element, while building, walking or
  // freeing, would put the stack at risk.
  constexpr int Depth = 200000;
  std::string open;
  std::string close;
  for (int i = 0; i < Depth; ++i) {
    open += "<a>";
    close += "</a>";
  }
  XmlParser parser;
  // Without closing tags every element stays open, so this parse fails, and its half-built deep
  // tree must still be freed.
  EXPECT_FALSE(parser.Parse(open));
  ASSERT_TRUE(parser.Parse(open + "x" + close));
  int depth = 0;
  const XmlElement* element = parser.DocumentElement();
  // This counts the child steps down from the document element, so Depth elements give Depth-1
  // steps. It stops at the innermost element, which holds "x".
  for (; element->FirstChild(); element = element->FirstChild()) ++depth;
  EXPECT_EQ(depth, Depth - 1);
  EXPECT_EQ(element->Text, "x");
  // Clear frees the whole deep tree, after which there is no document element.
  parser.Clear();
  EXPECT_EQ(parser.DocumentElement(), nullptr);
}

}  // namespace
