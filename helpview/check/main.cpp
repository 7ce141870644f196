// HelpCheck: checks help folders before their pages are compiled into a program.
// "HelpCheck FOLDER..." prints one line per problem and exits 1 when there is any.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpview/core/HelpCheck.h"

namespace {

namespace fs = std::filesystem;

// The whole file is read byte for byte; a file that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The problems of one folder, each starting with the folder's path.
std::vector<std::string> CheckFolder(const fs::path& folder, std::size_t& pages) {
  // Every name in the folder is kept, not only help files, because CheckResourceList does its own
  // filtering.
  std::vector<std::string> names;
  helpview::HelpFiles files;
  std::vector<fs::path> resourceLists;
  // This form of directory_iterator throws on failure; main has already made sure the path is a
  // folder.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    names.push_back(name);
    if (entry.path().extension() == ".qrc") resourceLists.push_back(entry.path());
    if (helpview::IsHelpFile(name)) files[name] = ReadFile(entry.path());
  }
  const helpview::HelpIndex index(files);
  // pages is a running total across all folders given on the command line.
  pages += index.Pages().size();
  std::vector<std::string> problems = helpview::CheckHelp(index);
  if (!files.contains(helpview::ContentsFile)) problems.push_back(std::string(helpview::ContentsFile) + ": missing");
  if (!files.contains(helpview::ContextsFile)) problems.push_back(std::string(helpview::ContextsFile) + ": missing");
  // "." stands for the folder itself once the prefix below is added.
  if (resourceLists.empty()) problems.push_back(".: no .qrc file compiles the pages in");
  for (const fs::path& qrc : resourceLists) {
    const std::vector<std::string> listed = helpview::CheckResourceList(qrc.filename().string(), ReadFile(qrc), names);
    problems.insert(problems.end(), listed.begin(), listed.end());
  }
  // Example: folder help/traffic and "gap.html: no <title>" give "help/traffic/gap.html: no
  // <title>".
  for (std::string& problem : problems) problem = folder.string() + "/" + problem;
  return problems;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: HelpCheck FOLDER...\n");
    // Exit code 2 means the tool was misused; 1 means problems were found.
    return 2;
  }
  std::size_t pages = 0;
  std::vector<std::string> problems;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    // The error_code overload does not throw, so a path that does not exist simply reports "not a
    // folder".
    if (!fs::is_directory(argv[i], error)) {
      problems.push_back(std::string(argv[i]) + ": not a folder");
      continue;
    }
    const std::vector<std::string> found = CheckFolder(argv[i], pages);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
  std::printf("HelpCheck: %zu pages, %zu problems\n", pages, problems.size());
  return problems.empty() ? 0 : 1;
}
