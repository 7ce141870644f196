#pragma once
// Where Traffic keeps its files, named after the program: the settings file, the base
// name of the run's log files and the error log. Beside the program while its folder
// takes a file; in the user's folders (toolkit::ChooseAppFolders) when it does not.
#include <string>

#include "toolkit/AppFolders.h"

namespace traffic {

struct TrafficFiles {
  std::string Settings;  // "<folder>/Traffic.INI"
  std::string LogBase;   // "<folder>/Traffic.LOG", numbered per run by MakeLogFileName
  std::string ErrorLog;  // "<folder>/Traffic.err"
};

// The files of the program at programPath in folders; an empty folder stands for the
// program's own.
TrafficFiles FilesIn(const std::string& programPath, const toolkit::AppFolders& folders);

}  // namespace traffic
