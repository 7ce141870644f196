#pragma once
// Where Discover keeps its settings and error log: "<name>.INI" and "<name>.err", named
// after the program's file, beside the program while its folder can be written, else in
// the user's XDG config and data folders (an installed program).
#include <string>

#include "toolkit/AppFolders.h"

namespace discover {

struct DiscoverFiles {
  std::string Settings;
  std::string ErrorLog;
  std::string Notice;  // where the files are, when not beside the program; else ""
};

DiscoverFiles ChooseDiscoverFiles(const std::string& programPath, const toolkit::EnvLookup& env = toolkit::SystemEnv);

}  // namespace discover
