/*
 * Builds the in-memory help index. The constructor reads each .html file into a HelpPage and
 * parses the two tables. IndexPage then fills words_, an inverted index from lower-case word to
 * one Posting per page, and BuildKeywords merges page titles and meta keywords without regard to
 * case. Search walks words_ by prefix, scores pages and picks each page's busiest section through
 * HelpPage::SectionAt; FindKeywords matches typed text at word starts in keywords_. Because files
 * is a std::map, pages_ come in name order, and Posting::Page indexes into pages_, so pages_ must
 * not change after indexing.
 */
#include "helpview/core/HelpIndex.h"

#include <algorithm>
#include <set>

namespace helpview {

namespace {

constexpr char PageExtension[] = ".html";
// A word in a page's title or keywords says more of the page than one in its text.
constexpr int TitleWeight = 10;
constexpr int KeywordWeight = 5;
// A query word met whole counts more than as the start of a longer word.
constexpr int WholeWordFactor = 2;

bool IsWordByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Bytes of 0x80 and above count as word bytes, so UTF-8 letters stay inside words; they are
  // never lower-cased.
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b >= 0x80;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <typename Visit>
void ForEachWord(std::string_view text, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsWordByte(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::string word;
    while (i < text.size() && IsWordByte(text[i])) word += LowerAscii(text[i++]);
    visit(word, start);
  }
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

// Where the words (lower case) stand whole in text (lower case); npos when nowhere.
std::size_t FindWhole(std::string_view text, std::string_view words) {
  // An empty needle would match at every place, so it is treated as not found.
  if (words.empty()) return std::string_view::npos;
  // Each later occurrence is tried too: "save" in "saves save" fails at 0, because 's' follows,
  // and matches at 6.
  for (std::size_t at = text.find(words); at != std::string_view::npos; at = text.find(words, at + 1)) {
    const std::size_t end = at + words.size();
    if ((at == 0 || !IsWordByte(text[at - 1])) && (end == text.size() || !IsWordByte(text[end]))) return at;
  }
  return std::string_view::npos;
}

// The section that deals with a keyword: the first whose heading names it, else the one
// where the text first names it; the page's top when neither does.
std::string KeywordTarget(const HelpPage& page, const std::string& keyword) {
  const std::string wanted = LowerText(keyword);
  for (const HelpSection& section : page.Sections) {
    if (FindWhole(LowerText(section.Heading), wanted) != std::string_view::npos)
      return page.Name + "#" + section.Anchor;
  }
  // LowerText changes bytes in place, so at is also an offset into page.Text that SectionAt can
  // use.
  const std::size_t at = FindWhole(LowerText(page.Text), wanted);
  // A mention before the page's first anchor has no section, so the keyword points at the page
  // top.
  const HelpSection* section = at == std::string_view::npos ? nullptr : page.SectionAt(at);
  return section ? page.Name + "#" + section->Anchor : page.Name;
}

}  // namespace

bool IsHelpFile(std::string_view name) {
  return EndsWith(name, PageExtension) || name == ContentsFile || name == ContextsFile;
}

HelpIndex::HelpIndex(const HelpFiles& files) {
  for (const auto& [name, text] : files) {
    // Only names ending in .html become pages; the two tables are read below, and any other file
    // is ignored.
    if (EndsWith(name, PageExtension)) pages_.push_back(ReadHelpPage(name, text));
  }
  // A missing table leaves its entries and problems empty.
  if (const auto contents = files.find(ContentsFile); contents != files.end())
    contents_ = ReadContents(contents->second);
  if (const auto contexts = files.find(ContextsFile); contexts != files.end())
    contexts_ = ReadContexts(contexts->second);
  // Runs after every page is read, since postings store indexes into pages_.
  for (std::size_t page = 0; page < pages_.size(); ++page) IndexPage(page);
  BuildKeywords();
}

std::vector<std::string> HelpIndex::TableProblems() const {
  std::vector<std::string> problems = contents_.Problems;
  problems.insert(problems.end(), contexts_.Problems.begin(), contexts_.Problems.end());
  return problems;
}

const HelpPage* HelpIndex::FindPage(std::string_view name) const {
  // A linear search for an exact name; the pointer stays valid while pages_ is unchanged.
  const auto page = std::find_if(pages_.begin(), pages_.end(), [&](const HelpPage& p) { return p.Name == name; });
  return page == pages_.end() ? nullptr : &*page;
}

std::optional<std::string> HelpIndex::ContextTarget(std::string_view key) const {
  for (const ContextEntry& context : contexts_.Entries)
    if (context.Key == key) return context.Target;
  return std::nullopt;
}

bool HelpIndex::TargetExists(std::string_view target) const {
  const TargetParts parts = SplitTarget(target);
  const HelpPage* page = FindPage(parts.Page);
  // A target without an anchor needs only the page.
  return page && (parts.Anchor.empty() || page->HasAnchor(parts.Anchor));
}

std::string HelpIndex::TitleOf(std::string_view target) const {
  const HelpPage* page = FindPage(SplitTarget(target).Page);
  return page ? page->Title : std::string();
}

std::vector<std::string> HelpIndex::Words(std::string_view text) {
  std::vector<std::string> words;
  ForEachWord(text, [&](const std::string& word, std::size_t) { words.push_back(word); });
  return words;
}

HelpIndex::Posting& HelpIndex::PostingFor(const std::string& word, std::size_t page) {
  std::vector<Posting>& postings = words_[word];
  // Checking only back() suffices: IndexPage visits pages in increasing order, with all of a
  // page's text, title and keyword words at once, so each list holds at most one Posting per page,
  // in page order.
  if (postings.empty() || postings.back().Page != page) postings.push_back({.Page = page, .Positions = {}});
  return postings.back();
}

void HelpIndex::IndexPage(std::size_t page) {
  const HelpPage& p = pages_[page];
  ForEachWord(p.Text, [&](const std::string& word, std::size_t at) { PostingFor(word, page).Positions.push_back(at); });
  ForEachWord(p.Title, [&](const std::string& word, std::size_t) { ++PostingFor(word, page).TitleHits; });
  // Repeated keyword words only set the flag, so they add KeywordWeight once.
  for (const std::string& keyword : p.Keywords)
    ForEachWord(keyword, [&](const std::string& word, std::size_t) { PostingFor(word, page).Keyword = true; });
}

void HelpIndex::BuildKeywords() {
  std::map<std::string, KeywordEntry> byLowerCase;
  auto add = [&](const std::string& keyword, const HelpPage& page, std::string target) {
    KeywordEntry& entry = byLowerCase[LowerText(keyword)];
    // The first spelling met is the one shown; keys are compared in lower case.
    if (entry.Keyword.empty()) entry.Keyword = keyword;
    const bool listed = std::any_of(entry.Targets.begin(), entry.Targets.end(),
                                    [&](const std::string& known) { return SplitTarget(known).Page == page.Name; });
    // At most one target per page: a title, added first, makes a same-named keyword on that page
    // point at the bare page name.
    if (!listed) entry.Targets.push_back(std::move(target));
  };
  for (const HelpPage& page : pages_) {
    if (!page.Title.empty()) add(page.Title, page, page.Name);  // the title stands for the whole page
    for (const std::string& keyword : page.Keywords) add(keyword, page, KeywordTarget(page, keyword));
  }
  // The map's order on lower-case keys gives keywords_ its case-blind order.
  for (auto& [lower, entry] : byLowerCase) keywords_.push_back(std::move(entry));
}

std::vector<const KeywordEntry*> HelpIndex::FindKeywords(std::string_view typed) const {
  const std::string wanted = LowerText(typed);
  std::vector<const KeywordEntry*> found;
  for (const KeywordEntry& entry : keywords_) {
    const std::string keyword = LowerText(entry.Keyword);
    // Every word start is tried: typed "pri" matches "Page printing" at offset 5, and an empty
    // text matches every keyword at offset 0.
    for (std::size_t at = 0; at < keyword.size(); ++at) {
      const bool wordStart = at == 0 || !IsWordByte(keyword[at - 1]);
      if (wordStart && std::string_view(keyword).substr(at).starts_with(wanted)) {
        found.push_back(&entry);
        break;
      }
    }
  }
  return found;
}

std::vector<SearchHit> HelpIndex::Search(std::string_view query) const {
  const std::vector<std::string> wanted = Words(query);
  // A query without any word gives no hits rather than every page.
  if (wanted.empty()) return {};
  struct PageScore {
    int Score = 0;
    std::set<std::size_t> Found;  // indexes into wanted
    std::vector<std::size_t> Positions;
  };
  std::map<std::size_t, PageScore> scores;
  for (std::size_t w = 0; w < wanted.size(); ++w) {
    // words_ is sorted, so starting at lower_bound and stopping at the first word without the
    // prefix visits "print", "printer", "printing" for "print".
    for (auto word = words_.lower_bound(wanted[w]); word != words_.end() && word->first.starts_with(wanted[w]);
         ++word) {
      const int factor = word->first == wanted[w] ? WholeWordFactor : 1;
      for (const Posting& posting : word->second) {
        PageScore& score = scores[posting.Page];
        score.Found.insert(w);
        // A whole match with 3 text hits, 1 title hit and the keyword flag adds 2 * (3 + 10 + 5) =
        // 36; as the start of a longer word the same counts add 18.
        score.Score += factor * (static_cast<int>(posting.Positions.size()) + TitleWeight * posting.TitleHits +
                                 (posting.Keyword ? KeywordWeight : 0));
        score.Positions.insert(score.Positions.end(), posting.Positions.begin(), posting.Positions.end());
      }
    }
  }
  std::vector<SearchHit> hits;
  for (const auto& [page, score] : scores) {
    // A page must hold every query word, whole or as a prefix.
    if (score.Found.size() != wanted.size()) continue;
    const HelpPage& p = pages_[page];
    // The section with the most hits; the page's top when most lie before its first anchor.
    std::map<const HelpSection*, int> perSection;
    // Positions before the first anchor fall under the null key, which stands for the page top.
    for (std::size_t at : score.Positions) ++perSection[p.SectionAt(at)];
    const HelpSection* best = nullptr;
    int bestCount = 0;
    for (const auto& [section, count] : perSection) {
      const bool earlier = best && section && section->TextStart < best->TextStart;
      // On equal counts the section starting earlier in the text, or the page top, wins.
      if (count > bestCount || (count == bestCount && (earlier || !section))) {
        best = section;
        bestCount = count;
      }
    }
    // A page found only through its title or keywords has no positions, so it points at the page
    // top with no section heading.
    hits.push_back({.Target = best ? p.Name + "#" + best->Anchor : p.Name,
                    .Title = p.Title,
                    .Section = best ? best->Heading : std::string(),
                    .Score = score.Score});
  }
  // Highest score first, then by title; stable_sort keeps page-name order for pages with the same
  // title and score.
  std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
    return a.Score != b.Score ? a.Score > b.Score : a.Title < b.Title;
  });
  return hits;
}

}  // namespace helpview
