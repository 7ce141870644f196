/*
 * Splits the program path at its last separator, using "." as the folder when there is none, and
 * hands that folder and the file name with an empty extension to ChooseAppFolders, which decides
 * where things go; the settings file and error log take the program's file name with ".INI" and
 * ".err".
 */
#include "discover/core/DiscoverFiles.h"

#include "toolkit/Paths.h"

namespace discover {

DiscoverFiles ChooseDiscoverFiles(const std::string& programPath, const toolkit::EnvLookup& env) {
  const std::size_t slash = programPath.rfind(toolkit::PathSeparator);
  const std::string folder = slash == std::string::npos ? "." : programPath.substr(0, slash);
  const std::string file = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  const std::string name = toolkit::ReplaceExtension(file, "");
  const toolkit::AppFolders folders = toolkit::ChooseAppFolders(folder, name, env);
  return {.Settings = folders.SettingsFile(toolkit::ReplaceExtension(file, ".INI")),
          .ErrorLog = folders.DataFile(toolkit::ReplaceExtension(file, ".err")),
          .Notice = folders.Notice(name)};
}

}  // namespace discover
