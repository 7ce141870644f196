// Settings and error log beside the program while its folder takes a file, else in the
// user's XDG folders with a notice saying where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "discover/core/DiscoverFiles.h"

using namespace discover;

namespace fs = std::filesystem;

TEST(DiscoverFiles, BesideTheProgramElseInTheXdgFolders) {
  const fs::path dir = fs::temp_directory_path() / ("discoverfiles-" + std::to_string(::getpid()));
  fs::create_directories(dir / "bin");
  const auto env = [&](const char* name) { return std::string(name) == "HOME" ? (dir / "home").string() : ""; };

  const DiscoverFiles beside = ChooseDiscoverFiles((dir / "bin/Discover").string(), env);
  EXPECT_EQ(beside.Settings, (dir / "bin/Discover.INI").string());
  EXPECT_EQ(beside.ErrorLog, (dir / "bin/Discover.err").string());
  EXPECT_EQ(beside.Notice, "");

  // /proc takes no file, not even from root: an installed program's read-only folder.
  const DiscoverFiles installed = ChooseDiscoverFiles("/proc/Discover", env);
  EXPECT_EQ(installed.Settings, (dir / "home/.config/Discover/Discover.INI").string());
  EXPECT_EQ(installed.ErrorLog, (dir / "home/.local/share/Discover/Discover.err").string());
  EXPECT_EQ(installed.Notice, "Discover's folder cannot be written: settings are kept in " +
                                  (dir / "home/.config/Discover").string() + ", log and error files in " +
                                  (dir / "home/.local/share/Discover").string());
  fs::remove_all(dir);
}
