#pragma once
// The rules a help folder keeps, checked before its pages are compiled in: every page
// well-formed with the tags the help browser shows, a title and keywords; every link,
// contents entry and help context pointing at a page and anchor that exist, and never
// outside the help; every page in the contents; context anchors named ctx-<key>.
#include <string>
#include <string_view>
#include <vector>

#include "helpview/core/HelpIndex.h"

namespace helpview {

// One line per problem, "file: what is wrong"; empty when the folder is right.
std::vector<std::string> CheckHelp(const HelpIndex& index);

// The resource file (.qrc) that compiles the folder in lists exactly its pages,
// contents.txt and contexts.txt. folderFiles: the names of the files in the folder.
std::vector<std::string> CheckResourceList(const std::string& qrcName, std::string_view qrcText,
                                           const std::vector<std::string>& folderFiles);

}  // namespace helpview
