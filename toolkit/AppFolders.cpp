/*
 * Chooses where settings and data files live. The program's folder is used for both when a probe
 * file can be created there. Otherwise per-user folders under the XDG config and data bases are
 * created on the spot and the result is marked Relocated, so Notice can tell the user. Environment
 * values come through an EnvLookup, and SystemEnv reads the process environment.
 */
#include "toolkit/AppFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "toolkit/Paths.h"

namespace toolkit {

namespace {

constexpr const char* ProbeName = "/.write-probe-XXXXXX";

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
std::string XdgBase(const EnvLookup& env, const char* variable, const char* fallback) {
  const std::string value = env(variable);
  // Only an absolute path is used; a relative value falls back to HOME.
  if (!value.empty() && value.front() == PathSeparator) return value;
  std::string home = env("HOME");
  // An empty HOME is replaced by /tmp, so the base becomes /tmp plus the fallback, such as
  // .config.
  if (home.empty()) home = "/tmp";
  return WithTrailingSeparator(home) + fallback;
}

std::string MadeFolder(const std::string& folder) {
  std::error_code ignored;  // a folder that cannot be made shows up when a file is written
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

}  // namespace

std::string AppFolders::SettingsFile(const std::string& name) const { return WithTrailingSeparator(Settings) + name; }

std::string AppFolders::DataFile(const std::string& name) const { return WithTrailingSeparator(Data) + name; }

std::string AppFolders::Notice(const std::string& program) const {
  if (!Relocated) return {};
  return program + "'s folder cannot be written: settings are kept in " + Settings + ", log and error files in " + Data;
}

std::string SystemEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool FolderWritable(const std::string& folder) {
  // An empty folder probes the current directory. mkstemp rewrites the trailing X's in place,
  // which needs the writable buffer data() gives.
  std::string probe = (folder.empty() ? std::string(".") : folder) + ProbeName;
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

AppFolders ChooseAppFolders(const std::string& programDir, const std::string& program, const EnvLookup& env) {
  // A writable program folder serves both settings and data, and Relocated keeps its default.
  if (FolderWritable(programDir)) return {.Settings = programDir, .Data = programDir};
  const std::string settings = XdgBase(env, "XDG_CONFIG_HOME", ".config") + "/" + program;
  const std::string data = XdgBase(env, "XDG_DATA_HOME", ".local/share") + "/" + program;
  return {.Settings = MadeFolder(settings), .Data = MadeFolder(data), .Relocated = true};
}

}  // namespace toolkit
