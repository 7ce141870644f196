/*
 * Derives the paths of the settings file, the log base and the error log from the program's file
 * name. Each gets its own extension and lives in the given folder or, when that folder is empty,
 * beside the program.
 */
#include "traffic/core/TrafficFiles.h"

#include "toolkit/Paths.h"

namespace traffic {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind(toolkit::PathSeparator);
  // Keeps the trailing separator so that a name can be appended directly; a bare file name has an
  // empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind(toolkit::PathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string In(const std::string& folder, const std::string& programPath, const char* ext) {
  const std::string name = toolkit::ReplaceExtension(NameOf(programPath), ext);
  if (folder.empty()) return FolderOf(programPath) + name;
  return toolkit::WithTrailingSeparator(folder) + name;
}

}  // namespace

TrafficFiles FilesIn(const std::string& programPath, const toolkit::AppFolders& folders) {
  return {.Settings = In(folders.Settings, programPath, ".INI"),
          .LogBase = In(folders.Data, programPath, ".LOG"),
          .ErrorLog = In(folders.Data, programPath, ".err")};
}

}  // namespace traffic
