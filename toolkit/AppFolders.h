#pragma once
// Where a program keeps its settings, log and error files. Beside the program while its
// folder is writable (a copy unpacked for the field); in the user's XDG folders when it
// is not (an installed program in /usr/bin).
#include <functional>
#include <string>

namespace toolkit {

struct AppFolders {
  std::string Settings;    // folder of "<Program>.INI"
  std::string Data;        // folder of logs, captures and "<Program>.err"
  bool Relocated = false;  // true when the program's own folder could not be written

  // "<Settings>/<name>" and "<Data>/<name>".
  [[nodiscard]] std::string SettingsFile(const std::string& name) const;
  [[nodiscard]] std::string DataFile(const std::string& name) const;
  // One line for the user when the files are not beside the program, else "".
  [[nodiscard]] std::string Notice(const std::string& program) const;
};

using EnvLookup = std::function<std::string(const char* name)>;  // "" when unset
std::string SystemEnv(const char* name);

// True when a file can be created in folder: tried, not guessed from permission bits,
// so read-only mounts and root are judged right.
bool FolderWritable(const std::string& folder);

// programDir: the folder of the running program; program: its name ("Traffic"). The XDG
// folders ($XDG_CONFIG_HOME or ~/.config, $XDG_DATA_HOME or ~/.local/share, each with
// the program's name appended) are created when they are chosen.
AppFolders ChooseAppFolders(const std::string& programDir, const std::string& program,
                            const EnvLookup& env = SystemEnv);

}  // namespace toolkit
