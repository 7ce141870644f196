#pragma once
// Everything the help window knows of one program's help: the pages, the contents tree,
// the help contexts, the keyword index and a full-text search over the pages' words.
// Built once from the help folder's files; answers without touching a file again.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpview/core/HelpContents.h"
#include "helpview/core/HelpPage.h"

namespace helpview {

// The files of a help folder by name: the pages, contents.txt and contexts.txt.
using HelpFiles = std::map<std::string, std::string>;
// Whether a file of the help folder belongs in the program: a page or one of the tables.
[[nodiscard]] bool IsHelpFile(std::string_view name);

struct KeywordEntry {
  std::string Keyword;  // as first written
  // One per page, in page-name order: "page.html#anchor" of the section that deals with
  // the keyword, or "page.html" when none does.
  std::vector<std::string> Targets;
};

struct SearchHit {
  std::string Target;   // "page.html", or "page.html#anchor" of the section with most hits
  std::string Title;    // the page's title
  std::string Section;  // the heading of that section, "" when it has none
  int Score = 0;
};

class HelpIndex {
 public:
  HelpIndex() = default;
  explicit HelpIndex(const HelpFiles& files);

  const std::vector<HelpPage>& Pages() const { return pages_; }
  const std::vector<ContentsEntry>& Contents() const { return contents_.Entries; }
  const std::vector<ContextEntry>& Contexts() const { return contexts_.Entries; }
  // What contents.txt and contexts.txt got wrong.
  std::vector<std::string> TableProblems() const;

  [[nodiscard]] const HelpPage* FindPage(std::string_view name) const;
  // The page and anchor of a help context; none for a context the table lacks.
  [[nodiscard]] std::optional<std::string> ContextTarget(std::string_view key) const;
  // A page that exists and, when the target names one, an anchor on it.
  [[nodiscard]] bool TargetExists(std::string_view target) const;
  // The title of the page a target points at, "" for none.
  [[nodiscard]] std::string TitleOf(std::string_view target) const;

  // Keywords of every page and every page title, ordered without regard to case.
  const std::vector<KeywordEntry>& Keywords() const { return keywords_; }
  // The keywords with a word that starts with typed (any case), in keyword order; all
  // of them for an empty text.
  [[nodiscard]] std::vector<const KeywordEntry*> FindKeywords(std::string_view typed) const;
  // Pages holding every word of query (each word also as the start of a longer word),
  // best first: hits in the title and keywords count more than hits in the text.
  [[nodiscard]] std::vector<SearchHit> Search(std::string_view query) const;

  // Lower-case words of a text: runs of letters, digits, '_' and non-ASCII bytes.
  static std::vector<std::string> Words(std::string_view text);

 private:
  struct Posting {
    std::size_t Page = 0;
    std::vector<std::size_t> Positions;  // offsets into the page's text
    int TitleHits = 0;
    bool Keyword = false;
  };

  void IndexPage(std::size_t page);
  Posting& PostingFor(const std::string& word, std::size_t page);
  void BuildKeywords();

  std::vector<HelpPage> pages_;
  HelpTable<ContentsEntry> contents_;
  HelpTable<ContextEntry> contexts_;
  std::vector<KeywordEntry> keywords_;
  std::map<std::string, std::vector<Posting>> words_;
};

}  // namespace helpview
