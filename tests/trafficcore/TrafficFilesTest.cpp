// Where Traffic keeps its settings, log and error files.
#include <gtest/gtest.h>

#include "traffic/core/TrafficFiles.h"

using namespace traffic;

namespace {
// Empty folders put the three files beside the program path with .INI, .LOG and .err extensions.
// Relocated folders put settings under Settings and the log and error files under Data, whether or
// not the folder ends with a slash.
TEST(TrafficFiles, BesideTheProgramOrInTheFoldersChosen) {
  const TrafficFiles beside = FilesIn("/opt/tools/Traffic", {});
  EXPECT_EQ(beside.Settings, "/opt/tools/Traffic.INI");
  EXPECT_EQ(beside.LogBase, "/opt/tools/Traffic.LOG");
  EXPECT_EQ(beside.ErrorLog, "/opt/tools/Traffic.err");

  const toolkit::AppFolders home{
      .Settings = "/home/u/.config/Traffic", .Data = "/home/u/.local/share/Traffic/", .Relocated = true};
  const TrafficFiles relocated = FilesIn("/usr/bin/Traffic", home);
  EXPECT_EQ(relocated.Settings, "/home/u/.config/Traffic/Traffic.INI");
  EXPECT_EQ(relocated.LogBase, "/home/u/.local/share/Traffic/Traffic.LOG");
  EXPECT_EQ(relocated.ErrorLog, "/home/u/.local/share/Traffic/Traffic.err");

  // The program's extension is replaced, while dots in folder names are left alone.
  EXPECT_EQ(FilesIn("/opt/v1.4/Traffic.exe", {}).Settings, "/opt/v1.4/Traffic.INI");
}
}  // namespace
