/*
 * Checks CheckHelp, which takes a HelpIndex built from file names and texts and returns one
 * message per broken rule of a help folder. It also checks CheckResourceList, which compares the
 * file list of a .qrc file with a folder listing. A passing folder gives an empty list. Each
 * broken case changes one file of it and looks for part of the expected message, so the message
 * wording must keep these parts.
 */
#include <gtest/gtest.h>

#include "helpview/core/HelpCheck.h"

using namespace helpview;

namespace {

// The default head holds the title and the keywords meta the check demands, so a case that passes
// a head without one of them gets exactly that message.
std::string Page(const std::string& body,
                 const std::string& head = "<title>T</title><meta name=\"keywords\" content=\"k\"/>") {
  return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

// A folder that passes; each case below breaks one thing of it.
HelpFiles GoodFolder() {
  // index.html links to list.html's ctx-7 anchor, contents.txt lists both pages indented two
  // blanks per level, and contexts.txt maps context 7 to the anchor named ctx-7.
  return {
      {"index.html", Page("<h1><a name=\"top\"></a>Top</h1><p><a href=\"list.html#ctx-7\">list</a></p>")},
      {"list.html", Page("<h1><a name=\"ctx-7\"></a>List</h1><p><a href=\"#ctx-7\">here</a> "
                         "<a href=\"index.html\">back</a></p>")},
      {"contents.txt", "index.html\tHelp\n  list.html\tList\n"},
      {"contexts.txt", "7\tlist.html#ctx-7\tSensor list\n"},
  };
}

TEST(HelpCheck, AGoodFolderPasses) { EXPECT_EQ(CheckHelp(HelpIndex(GoodFolder())), std::vector<std::string>{}); }

TEST(HelpCheck, EachBrokenRuleIsNamed) {
  const struct {
    const char* file;
    std::string text;
    const char* problem;
  } cases[] = {
      {"list.html", Page("<p><a href=\"index.html#gone\">x</a></p>"),
       "list.html: 'index.html#gone': no anchor 'gone' on index.html"},
      {"list.html", Page("<p><a href=\"#gone\">x</a></p>"), "list.html: 'list.html#gone': no anchor"},
      {"list.html", Page("<p><a href=\"missing.html\">x</a></p>"), "list.html: 'missing.html': no page missing.html"},
      {"list.html", Page("<p><a href=\"https://example.com\">x</a></p>"), "must not link outside the help"},
      {"list.html", Page("<p>x</p>", "<meta name=\"keywords\" content=\"k\"/>"), "list.html: no <title>"},
      {"list.html", Page("<p>x</p>", "<title>T</title>"), "list.html: no <meta name=\"keywords\""},
      {"list.html", Page("<p>x"), "list.html: line 1: </body> closes <p>"},
      {"Extra_Page.html", Page("<p>x</p>"), "Extra_Page.html: page names are lower-case-with-dashes"},
      {"extra.html", Page("<p>x</p>"), "contents.txt: extra.html is not in the contents"},
      {"contents.txt", "index.html\tHelp\n  list.html#nope\tList\n", "contents.txt: 'list.html#nope': no anchor"},
      {"contents.txt", "index.html\tHelp\n   list.html\tList\n", "contents.txt:2: indent by two blanks"},
      {"contexts.txt", "7\tlist.html#ctx-7\tA\n9\tlist.html#ctx-9\tB\n", "contexts.txt: 'list.html#ctx-9': no anchor"},
      {"contexts.txt", "7\tindex.html#top\tA\n", "contexts.txt:1: anchor of context 7 must be ctx-7"},
  };
  // Each case starts from a fresh good folder; operator[] replaces the file or, for a new name
  // such as extra.html, adds it. Only a substring must appear among the messages, and a failure
  // shows the first message.
  for (const auto& c : cases) {
    HelpFiles files = GoodFolder();
    files[c.file] = c.text;
    const std::vector<std::string> problems = CheckHelp(HelpIndex(files));
    bool found = false;
    for (const std::string& problem : problems) found = found || problem.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.problem << "\n got: " << (problems.empty() ? "nothing" : problems.front());
  }
}

// Only the pages and the two tables must be listed; Help.qrc itself and notes.md are left out of
// the good list. A missing page and a stale entry each get a message, with the missing one first.
TEST(HelpCheck, TheResourceFileListsExactlyThePagesAndTables) {
  const std::vector<std::string> folder = {"index.html",   "list.html", "contents.txt",
                                           "contexts.txt", "Help.qrc",  "notes.md"};
  const char* const good =
      "<RCC><qresource prefix=\"/help/x\"><file>contents.txt</file><file>contexts.txt</file>"
      "<file>index.html</file><file>list.html</file></qresource></RCC>";
  EXPECT_EQ(CheckResourceList("Help.qrc", good, folder), std::vector<std::string>{});
  const char* const stale =
      "<RCC><qresource prefix=\"/help/x\"><file>contents.txt</file><file>contexts.txt</file>"
      "<file>index.html</file><file>old.html</file></qresource></RCC>";
  EXPECT_EQ(CheckResourceList("Help.qrc", stale, folder),
            (std::vector<std::string>{"Help.qrc: list.html is not listed, so the program lacks it",
                                      "Help.qrc: lists old.html, which the folder lacks"}));
}

}  // namespace
