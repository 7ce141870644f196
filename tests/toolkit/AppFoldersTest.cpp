/*
 * Tests `ChooseAppFolders` with a supplied environment lookup in place of the real one. It should
 * keep settings and data beside the program while the program's folder takes new files, and move
 * them to XDG-style folders when it does not. Each test works in a scratch folder under the system
 * temp directory, named by process id. The first test also checks that nothing is left in the
 * program folder. The second checks that both fallback folders are created and that the notice
 * names them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "toolkit/AppFolders.h"

using namespace toolkit;

namespace {

namespace fs = std::filesystem;

// The path depends only on the process id, so every `TempDir` in one run names the same folder. It
// is created on construction and removed with all its contents on destruction.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("appfolders-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
  std::string Sub(const std::string& name) const { return (path / name).string(); }
};

// The map is copied into the lambda, so the lookup stays valid after the caller's map is gone. A
// name not in the map gives an empty string.
EnvLookup Env(std::map<std::string, std::string> values) {
  return [values](const char* name) {
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  };
}

TEST(AppFolders, BesideTheProgramWhileItsFolderIsWritable) {
  TempDir dir;
  const AppFolders folders = ChooseAppFolders(dir.path.string(), "Traffic", Env({}));
  EXPECT_FALSE(folders.Relocated);
  EXPECT_EQ(folders.SettingsFile("Traffic.INI"), dir.Sub("Traffic.INI"));
  EXPECT_EQ(folders.DataFile("Traffic.err"), dir.Sub("Traffic.err"));
  EXPECT_EQ(folders.Notice("Traffic"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 0)
      << "the write probe is removed again";
}

TEST(AppFolders, XdgFoldersWhenTheProgramsFolderCannotBeWritten) {
  TempDir dir;
  // /proc takes no new files even from root; a missing folder takes none either.
  for (const std::string& programDir : {std::string("/proc"), dir.Sub("missing")}) {
    // With only HOME set, the expected folders are HOME/.config/Traffic and
    // HOME/.local/share/Traffic. Absolute XDG_CONFIG_HOME and XDG_DATA_HOME replace those two
    // bases.
    struct {
      std::map<std::string, std::string> env;
      std::string settings, data;
    } const cases[] = {
        {{{"HOME", dir.Sub("home")}}, dir.Sub("home/.config/Traffic"), dir.Sub("home/.local/share/Traffic")},
        {{{"HOME", dir.Sub("home")}, {"XDG_CONFIG_HOME", dir.Sub("cfg")}, {"XDG_DATA_HOME", dir.Sub("data")}},
         dir.Sub("cfg/Traffic"),
         dir.Sub("data/Traffic")},
        // A relative XDG value is not a base folder and is ignored.
        {{{"HOME", dir.Sub("home")}, {"XDG_CONFIG_HOME", "rel"}},
         dir.Sub("home/.config/Traffic"),
         dir.Sub("home/.local/share/Traffic")},
    };
    for (const auto& c : cases) {
      const AppFolders folders = ChooseAppFolders(programDir, "Traffic", Env(c.env));
      EXPECT_TRUE(folders.Relocated) << programDir;
      EXPECT_EQ(folders.Settings, c.settings);
      EXPECT_EQ(folders.Data, c.data);
      // The chooser must create both folders, not only name them.
      EXPECT_TRUE(fs::is_directory(c.settings) && fs::is_directory(c.data)) << "made";
      EXPECT_EQ(folders.Notice("Traffic"), "Traffic's folder cannot be written: settings are kept in " + c.settings +
                                               ", log and error files in " + c.data);
    }
  }
}

}  // namespace
