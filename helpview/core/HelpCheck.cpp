#include "helpview/core/HelpCheck.h"

#include <algorithm>
#include <set>

namespace helpview {

namespace {

constexpr std::string_view PageExtension = ".html";
constexpr std::string_view FileOpen = "<file>";
constexpr std::string_view FileClose = "</file>";

// "lower-case-with-dashes.html"
bool IsPageName(std::string_view name) {
  // Rejecting ".html" alone guarantees a non-empty stem for front() and back(). "lane-width.html"
  // passes, while "Lane.html", "-lane.html" and "a--b.html" fail.
  if (name.size() <= PageExtension.size() || !name.ends_with(PageExtension)) return false;
  const std::string_view stem = name.substr(0, name.size() - PageExtension.size());
  if (stem.front() == '-' || stem.back() == '-' || stem.find("--") != std::string_view::npos) return false;
  return std::all_of(stem.begin(), stem.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// "http:", "mailto:", "qrc:": a scheme, which a page must not use.
bool HasScheme(std::string_view target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  // A colon after a non-scheme character is not a scheme. In "gap.html#a:b" the '#' stops the
  // match, so it is checked as a page target.
  if (!(target[0] >= 'a' && target[0] <= 'z')) return false;
  return std::all_of(target.begin() + 1, target.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
  });
}

class Checker {
 public:
  explicit Checker(const HelpIndex& index) : index_(index) {}

  std::vector<std::string> Run() {
    if (index_.Pages().empty()) Problem(".", "no pages");
    for (const HelpPage& page : index_.Pages()) CheckPage(page);
    for (const std::string& problem : index_.TableProblems()) problems_.push_back(problem);
    CheckContents();
    CheckContexts();
    return problems_;
  }

 private:
  void Problem(const std::string& where, const std::string& text) { problems_.push_back(where + ": " + text); }

  void CheckPage(const HelpPage& page) {
    if (!IsPageName(page.Name)) Problem(page.Name, "page names are lower-case-with-dashes");
    for (const std::string& problem : page.Problems) Problem(page.Name, problem);
    if (page.Title.empty()) Problem(page.Name, "no <title>");
    if (page.Keywords.empty()) Problem(page.Name, "no <meta name=\"keywords\" content=\"...\">");
    for (const std::string& link : page.Links) {
      // A link to "#top" on gap.html is checked as "gap.html#top".
      CheckTarget(page.Name, link.starts_with('#') ? page.Name + link : link);
    }
  }

  // Returns whether the target resolves, so CheckContents counts only working entries as listing a
  // page.
  bool CheckTarget(const std::string& where, const std::string& target) {
    if (HasScheme(target)) {
      Problem(where, "'" + target + "': help pages must not link outside the help");
      return false;
    }
    const TargetParts parts = SplitTarget(target);
    const HelpPage* page = index_.FindPage(parts.Page);
    if (!page) {
      Problem(where, "'" + target + "': no page " + std::string(parts.Page));
      return false;
    }
    if (!parts.Anchor.empty() && !page->HasAnchor(parts.Anchor)) {
      Problem(where, "'" + target + "': no anchor '" + std::string(parts.Anchor) + "' on " + page->Name);
      return false;
    }
    return true;
  }

  void CheckContents() {
    std::set<std::string> listed;
    for (const ContentsEntry& entry : index_.Contents()) {
      // A page reached only through a broken contents entry is also reported as missing from the
      // contents.
      if (CheckTarget(ContentsFile, entry.Target)) listed.insert(std::string(SplitTarget(entry.Target).Page));
    }
    for (const HelpPage& page : index_.Pages()) {
      if (!listed.contains(page.Name)) Problem(ContentsFile, page.Name + " is not in the contents");
    }
  }

  void CheckContexts() {
    for (const ContextEntry& context : index_.Contexts()) CheckTarget(ContextsFile, context.Target);
  }

  const HelpIndex& index_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckHelp(const HelpIndex& index) { return Checker(index).Run(); }

std::vector<std::string> CheckResourceList(const std::string& qrcName, std::string_view qrcText,
                                           const std::vector<std::string>& folderFiles) {
  std::set<std::string> listed;
  // Each search resumes after the previous opening tag. The text between the tags is kept
  // verbatim, so it must be the bare file name to match.
  for (std::size_t at = qrcText.find(FileOpen); at != std::string_view::npos; at = qrcText.find(FileOpen, at)) {
    at += FileOpen.size();
    const std::size_t end = qrcText.find(FileClose, at);
    // An unclosed tag ends the scan; entries before it still count.
    if (end == std::string_view::npos) break;
    listed.insert(std::string(qrcText.substr(at, end - at)));
  }
  std::vector<std::string> problems;
  std::set<std::string> present;
  for (const std::string& file : folderFiles) {
    // Only help files must be listed; other files in the folder are ignored.
    if (!IsHelpFile(file)) continue;
    present.insert(file);
    if (!listed.contains(file)) problems.push_back(qrcName + ": " + file + " is not listed, so the program lacks it");
  }
  for (const std::string& file : listed) {
    if (!present.contains(file)) problems.push_back(qrcName + ": lists " + file + ", which the folder lacks");
  }
  return problems;
}

}  // namespace helpview
