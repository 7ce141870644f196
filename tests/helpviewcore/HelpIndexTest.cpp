/*
 * Checks HelpIndex, built from a map of file names to texts. It covers the full-text Search, which
 * ranks SearchHits carrying target, title and section. It also covers the keyword index made from
 * page keywords and titles with its typed lookup, plus the lookups of contexts, targets, titles
 * and contents. The last test reads two real help folders from the source tree and checks that
 * common queries put the expected page first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "helpview/core/HelpIndex.h"

using namespace helpview;

namespace {

// Builds a page with a title, a comma-separated keywords meta and the given body.
std::string PageHtml(const std::string& title, const std::string& keywords, const std::string& body) {
  return "<html><head><title>" + title + "</title><meta name=\"keywords\" content=\"" + keywords + "\"/></head><body>" +
         body + "</body></html>";
}

HelpIndex SmallBook() {
  return HelpIndex(HelpFiles{
      {"serial.html", PageHtml("Serial ports", "dialout, permissions",
                               "<p>Open a port.</p><h2><a name=\"group\"></a>The dialout group</h2>"
                               "<p>Add yourself to the dialout group; log in again.</p>")},
      {"gaps.html", PageHtml("Gaps", "gap, Min Gap",
                             "<p>A gap is the time between two readings of a sensor.</p>"
                             "<h2><a name=\"ctx-7\"></a>List</h2><p>Each row shows a sensor.</p>")},
      {"firewall.html", PageHtml("Firewall", "UDP, port 6767",
                                 "<p>Open UDP port 6767 in the firewall; a closed port hides every reply.</p>")},
      {"contents.txt", "gaps.html\tGaps\n  serial.html#group\tGroup\n"},
      {"contexts.txt", "7\tgaps.html#ctx-7\tSensor list\n"},
  });
}

// Keeps only targets, so hit lists compare by place and order.
std::vector<std::string> Targets(const std::vector<SearchHit>& hits) {
  std::vector<std::string> targets;
  for (const SearchHit& hit : hits) targets.push_back(hit.Target);
  return targets;
}

// Words match in any case by the start of a word, every word must appear, and punctuation splits
// words. A hit points at the section where all words stand, else at the page: "readings" sits in
// the gaps intro before any anchor, so it gives the page, while "sensor" and "row" both stand in
// the ctx-7 section.
TEST(HelpSearch, FindsPagesByWordsOfTheirText) {
  const HelpIndex book = SmallBook();
  const struct {
    const char* query;
    std::vector<std::string> targets;
  } cases[] = {
      {"readings", {"gaps.html"}},                 // a word of the body only
      {"LOG", {"serial.html#group"}},              // any case; the section it stands in
      {"dialou", {"serial.html#group"}},           // the start of a word
      {"port", {"firewall.html", "serial.html"}},  // more hits first
      {"port firewall", {"firewall.html"}},        // every word must be there
      {"udp-port 6767", {"firewall.html"}},        // punctuation separates words
      {"sensor row", {"gaps.html#ctx-7"}},
      {"nowhere", {}},
      {"  ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Targets(book.Search(c.query)), c.targets) << c.query;
  // Title is the page title, and Section is the text of the heading that holds the anchor.
  const std::vector<SearchHit> hits = book.Search("dialout");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].Title, "Serial ports");
  EXPECT_EQ(hits[0].Section, "The dialout group");
}

// One title match beats a keyword plus a text match, which beats five text matches, so where a
// word stands counts before how often it occurs.
TEST(HelpSearch, TitleAndKeywordsOutweighTheText) {
  const HelpIndex book(HelpFiles{
      {"a.html", PageHtml("Other", "x", "<p>gap gap gap gap gap</p>")},
      {"b.html", PageHtml("Gap", "y", "<p>nothing</p>")},
      {"c.html", PageHtml("Third", "gap", "<p>gap</p>")},
  });
  EXPECT_EQ(Targets(book.Search("gap")), (std::vector<std::string>{"b.html", "c.html", "a.html"}));
}

TEST(HelpIndex, KeywordsContextsAndTargets) {
  const HelpIndex book = SmallBook();
  std::vector<std::string> keywords;
  for (const KeywordEntry& entry : book.Keywords()) keywords.push_back(entry.Keyword);
  // Keywords and titles, merged without regard to case and sorted the same way.
  EXPECT_EQ(keywords, (std::vector<std::string>{"dialout", "Firewall", "gap", "Gaps", "Min Gap", "permissions",
                                                "port 6767", "Serial ports", "UDP"}));
  // Each keyword lists the targets it leads to; "gap" stands on gaps.html only before any anchor,
  // so it leads to the page itself.
  EXPECT_EQ(book.Keywords()[2].Targets, std::vector<std::string>{"gaps.html"});
  // Typed text finds keywords by the start of any of their words.
  std::vector<std::string> typed;
  for (const KeywordEntry* entry : book.FindKeywords("GAP")) typed.push_back(entry->Keyword);
  EXPECT_EQ(typed, (std::vector<std::string>{"gap", "Gaps", "Min Gap"}));
  // Each typed word must start a word of the keyword: "port 67" finds "port 6767", "ap" finds
  // nothing though it sits inside "gap", and empty text lists every keyword.
  EXPECT_EQ(book.FindKeywords("port 67").size(), 1u);
  EXPECT_EQ(book.FindKeywords("ap").size(), 0u);
  EXPECT_EQ(book.FindKeywords("").size(), book.Keywords().size());

  // ContextTarget gives nullopt for an unknown id, TargetExists needs the page and, if one is
  // given, the anchor, and TitleOf ignores the anchor.
  EXPECT_EQ(book.ContextTarget("7"), "gaps.html#ctx-7");
  EXPECT_EQ(book.ContextTarget("8"), std::nullopt);
  EXPECT_TRUE(book.TargetExists("serial.html#group"));
  EXPECT_TRUE(book.TargetExists("serial.html"));
  EXPECT_FALSE(book.TargetExists("serial.html#nope"));
  EXPECT_FALSE(book.TargetExists("gone.html"));
  EXPECT_EQ(book.TitleOf("gaps.html#ctx-7"), "Gaps");
  // Contents keeps the table's order; the indented serial line has depth 1.
  ASSERT_EQ(book.Contents().size(), 2u);
  EXPECT_EQ(book.Contents()[1].Depth, 1);
}

// A keyword opens the section that deals with it, not the top of a long page.
TEST(HelpIndex, AKeywordLeadsToItsSection) {
  // A keyword leads to the first section on each page whose heading or text names it, else to the
  // page; a title always leads to the page.
  const HelpIndex book(HelpFiles{
      {"list.html",
       PageHtml(
           "Sensor list", "sensor list, natural sort, find, Ctrl+F, age, missing",
           "<h1><a name=\"ctx-7\"></a>Sensor list</h1><p>One row per sensor; its age.</p>"
           "<h2><a name=\"find\"></a>Finding sensors</h2><p>Type to find a sensor; Ctrl+F puts the cursor here.</p>"
           "<h2><a name=\"natural\"></a>Natural sort</h2><p>Numbers by value; the Age "
           "column is not changed.</p>")},
      {"tree.html", PageHtml("Tree", "age", "<p>Intro.</p><h2><a name=\"ages\"></a>Old entries</h2><p>By age.</p>")},
  });
  const struct {
    const char* keyword;
    std::vector<std::string> targets;
  } cases[] = {
      {"natural sort", {"list.html#natural"}},         // named by a heading
      {"Ctrl+F", {"list.html#find"}},                  // named in a section's text
      {"find", {"list.html#find"}},                    // "Finding" is no heading of "find": the text is
      {"age", {"list.html#ctx-7", "tree.html#ages"}},  // first place on each page
      {"missing", {"list.html"}},                      // named nowhere: the page
      {"Sensor list", {"list.html"}},                  // a title: the whole page
  };
  for (const auto& c : cases) {
    // FindKeywords matches by the start of a word, so several entries may come back; the exact one
    // is picked out.
    const std::vector<const KeywordEntry*> found = book.FindKeywords(c.keyword);
    const auto entry =
        std::find_if(found.begin(), found.end(), [&](const KeywordEntry* e) { return e->Keyword == c.keyword; });
    ASSERT_NE(entry, found.end()) << c.keyword;
    EXPECT_EQ((*entry)->Targets, c.targets) << c.keyword;
  }
}

// Reads every entry of the folder, not its subfolders, in binary so the bytes stay as written,
// keyed by bare file name.
HelpFiles ReadFolder(const std::filesystem::path& folder) {
  HelpFiles files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[entry.path().filename().string()] = text.str();
  }
  return files;
}

// The words a technician would type find the pages that answer them.
TEST(HelpSearch, ThePagesAnswerATechniciansWords) {
  // SNT_SOURCE_DIR is pasted before the relative path as a string literal.
  const HelpIndex traffic(ReadFolder(SNT_SOURCE_DIR "/traffic/help"));
  const HelpIndex discover(ReadFolder(SNT_SOURCE_DIR "/discover/help"));
  const struct {
    const HelpIndex& book;
    const char* query;
    const char* page;  // the best hit's page
  } cases[] = {
      {traffic, "dialout", "troubleshooting.html"},          {traffic, "running average", "statistics.html"},
      {traffic, "Points2Average", "settings.html"},          {discover, "firewall", "troubleshooting.html"},
      {discover, "multicast group", "discovery-modes.html"},
  };
  for (const auto& c : cases) {
    const std::vector<SearchHit> hits = c.book.Search(c.query);
    ASSERT_FALSE(hits.empty()) << c.query;
    // Only the best hit's page counts; SplitTarget drops the anchor, so a move between sections of
    // that page still passes.
    EXPECT_EQ(std::string(SplitTarget(hits[0].Target).Page), c.page) << c.query << " -> " << hits[0].Target;
  }
}

}  // namespace
