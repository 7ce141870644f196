/*
 * Checks ReadHelpPage, which reads one page's HTML into title, keywords, anchors, links, plain
 * text with sections and a list of problems. It also checks ReadContents and ReadContexts, which
 * read the two tab-separated tables into entries and into problems prefixed with the file name and
 * line number. Problems are matched as substrings or compared as whole lists.
 */
#include <gtest/gtest.h>

#include "helpview/core/HelpContents.h"
#include "helpview/core/HelpPage.h"

using namespace helpview;

namespace {

// The sample has a title over two lines, keywords with blanks and an empty last item, entities,
// inline tags, a break and two links. It also has an anchor in a table cell, a comment holding a
// tag and an anchor given by id.
const char* const Page = R"(<!DOCTYPE html>
<html>
<head>
<title>Statistics
 and units</title>
<meta name="keywords" content="gap, Run Avg ,duplicates,"/>
</head>
<body>
<h1>Statistics</h1>
<p>Intro &#8212; counts &amp; <b>gaps</b>.</p>
<h2><a name="gap"></a>Gaps <i>in</i> seconds</h2>
<p>A gap is the time<br/>between two readings. See <a href="#run-avg">Run Avg</a> and
<a href="sensor-list.html#mark">the mark</a>.</p>
<table><tr><td><a name="ctx-7"></a>List</td></tr></table>
<!-- a comment <b> with tags -->
<h2 id="run-avg">Run Avg</h2>
</body>
</html>
)";

TEST(HelpPage, ReadsTitleKeywordsAnchorsLinksAndText) {
  // A well-formed page gives no problems. The title's line break becomes one blank, keywords are
  // trimmed with the empty one dropped, and anchors come from name and id alike, in page order.
  const HelpPage page = ReadHelpPage("statistics.html", Page);
  EXPECT_EQ(page.Problems, std::vector<std::string>{});
  EXPECT_EQ(page.Title, "Statistics and units");
  EXPECT_EQ(page.Keywords, (std::vector<std::string>{"gap", "Run Avg", "duplicates"}));
  EXPECT_EQ(page.Anchors, (std::vector<std::string>{"gap", "ctx-7", "run-avg"}));
  EXPECT_EQ(page.Links, (std::vector<std::string>{"#run-avg", "sensor-list.html#mark"}));
  // Entities decoded, blanks folded, a break between blocks but none inside a word.
  EXPECT_EQ(page.Text,
            "Statistics Intro \xE2\x80\x94 counts & gaps. Gaps in seconds A gap is the time between two readings. "
            "See Run Avg and the mark. List Run Avg");

  // There is one section per anchor, in order. SectionAt maps an offset into Text to the section
  // covering it, and text before the first anchor, such as "Intro", has none.
  ASSERT_EQ(page.Sections.size(), 3u);
  EXPECT_EQ(page.Sections[0].Heading, "Gaps in seconds");
  EXPECT_EQ(page.Sections[1].Heading, "Gaps in seconds");  // in a table cell: the heading above
  EXPECT_EQ(page.Sections[2].Heading, "Run Avg");
  const std::size_t between = page.Text.find("between");
  ASSERT_NE(page.SectionAt(between), nullptr);
  EXPECT_EQ(page.SectionAt(between)->Anchor, "gap");
  EXPECT_EQ(page.SectionAt(page.Text.find("Intro")), nullptr);
}

TEST(HelpPage, SaysWhatIsMalformedAndWhere) {
  const struct {
    const char* body;
    const char* problem;
  } cases[] = {
      {"<p>a<br>b</p>", "line 2: </p> closes <br> (write <br/>)"},
      {"<p><b>x</p></b>", "line 2: </p> closes <b>"},
      {"<p>x</p></i>", "line 2: </i> closes nothing"},
      {"<p>fish &amp; chips &nbsp;</p>", "line 2: '&' that starts no known entity"},
      {"<p>a < b</p>", "line 2: '<' that starts no tag"},
      {"<p style=\"color: red\">x</p>", "line 2: style attribute on <p>"},
      {"<font>x</font>", "line 2: tag <font> is not shown"},
      {"<p align=left>x</p>", "put the value in quotes"},
      {"<a name=\"x\"></a>\n<a name=\"x\"></a>", "line 3: anchor 'x' twice"},
      {"<p>open", "line 3: </body> closes <p>"},
      {"<!-- open", "comment without -->"},
  };
  for (const auto& c : cases) {
    const HelpPage page = ReadHelpPage("p.html", std::string("<html><body>\n") + c.body + "\n</body></html>");
    bool found = false;
    for (const std::string& problem : page.Problems) found = found || problem.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.body << " gave " << (page.Problems.empty() ? "no problem" : page.Problems.front());
  }
}

// A CR at a line end is dropped, a missing final newline is fine, and depth is the leading blanks
// divided by two. Depth may fall by several levels but rise by one only.
TEST(HelpTables, ContentsAndContextsLines) {
  const HelpTable<ContentsEntry> contents =
      ReadContents("index.html\tHelp\r\n  a.html#x\tA\n    b.html\tB\n  c.html\tC");
  ASSERT_EQ(contents.Entries.size(), 4u);
  EXPECT_EQ(contents.Problems, std::vector<std::string>{});
  EXPECT_EQ(contents.Entries[0].Title, "Help");  // CR dropped
  EXPECT_EQ(contents.Entries[1].Target, "a.html#x");
  EXPECT_EQ(contents.Entries[2].Depth, 2);
  EXPECT_EQ(contents.Entries[3].Depth, 1);

  // The first line is indented with no parent, the second lacks its tab and title, and the third
  // jumps two levels; each gets one message with file name and line.
  const HelpTable<ContentsEntry> badContents = ReadContents("  a.html\tA\nb.html\n    c.html\tC\n");
  EXPECT_EQ(badContents.Problems,
            (std::vector<std::string>{"contents.txt:1: indent by two blanks per level, one level at a time",
                                      "contents.txt:2: want 'page.html[#anchor]<TAB>Title'",
                                      "contents.txt:3: indent by two blanks per level, one level at a time"}));

  // Ids need not be numbers, but the anchor must be ctx- plus the id. A repeated id such as 7 and
  // an empty target each give a message, and three of the four lines become entries.
  const HelpTable<ContextEntry> contexts =
      ReadContexts("7\tlist.html#ctx-7\tSensor list\n7\tx.html#ctx-7\tagain\nrefresh\tl.html#refresh\tR\n8\t\tx\n");
  ASSERT_EQ(contexts.Entries.size(), 3u);
  EXPECT_EQ(contexts.Entries[0].What, "Sensor list");
  EXPECT_EQ(contexts.Problems,
            (std::vector<std::string>{"contexts.txt:2: context 7 twice",
                                      "contexts.txt:3: anchor of context refresh must be ctx-refresh",
                                      "contexts.txt:4: want 'context<TAB>page.html#ctx-context<TAB>what it is'"}));
}

}  // namespace
