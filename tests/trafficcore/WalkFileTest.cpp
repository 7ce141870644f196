// The walk test's file: rows kept until they are on disk, written anew after a failure
// or into another file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "traffic/core/WalkFile.h"

using namespace traffic;

namespace {
namespace fs = std::filesystem;

// The header row each newly written file is expected to start with, ended by CR LF like every data
// row.
const char* const Header = "Time,Serial,Name,Entry,Repeater,Count\r\n";

struct TempDir {
  // The test name and the process id make the folder unique per test and run. The destructor
  // passes an error_code, so a failed removal cannot throw from it.
  fs::path Path = fs::temp_directory_path() /
                  (std::string("walkfile-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                   std::to_string(::getpid()));
  TempDir() { fs::create_directories(Path); }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

TEST(WalkFile, HeaderAndRowsWithCrLfAsTheyCome) {
  TempDir dir;
  const fs::path path = dir.Path / "walk.csv";
  { std::ofstream(path) << "an older walk\n"; }
  WalkFile file(path.string());
  EXPECT_EQ(Read(path), "an older walk\n") << "nothing is touched before the first row";
  file.Add("r1");
  file.Add("r2");
  EXPECT_EQ(Read(path), std::string(Header) + "r1\r\nr2\r\n");
  EXPECT_EQ(file.Rows(), 2u);
  EXPECT_EQ(file.Unwritten(), 0u);
  EXPECT_EQ(file.Problem(), "");
}

// A memory stick pulled out and put back: the folder goes and comes again.
TEST(WalkFile, AFileThatCannotBeWrittenLosesNoRow) {
  TempDir dir;
  const fs::path stick = dir.Path / "stick";
  const fs::path path = stick / "walk.csv";
  WalkFile file(path.string());
  file.Add("r1");
  // With the folder missing, the row stays in memory and Problem names the path, the system's
  // error text and the count of kept rows.
  EXPECT_EQ(file.Unwritten(), 1u);
  EXPECT_NE(file.Problem().find("Unable to write walk file " + path.string() + ": No such file or directory"),
            std::string::npos)
      << file.Problem();
  EXPECT_NE(file.Problem().find("1 rows not written are kept"), std::string::npos) << file.Problem();

  fs::create_directories(stick);
  // Once the folder is back, the next Add writes the header and both rows, and Problem is cleared.
  file.Add("r2");
  EXPECT_EQ(Read(path), std::string(Header) + "r1\r\nr2\r\n");
  EXPECT_EQ(file.Problem(), "");

  fs::remove_all(stick);
  // With the folder gone again, all three rows count as unwritten, and Flush rewrites the whole
  // file once the folder returns.
  file.Add("r3");
  EXPECT_EQ(file.Unwritten(), 3u) << "nobody knows what is left of the file";
  fs::create_directories(stick);
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(Read(path), std::string(Header) + "r1\r\nr2\r\nr3\r\n");
}

TEST(WalkFile, AFullDiskThenAnotherFileTakesTheWholeWalk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  // Every write to /dev/full fails with ENOSPC, so both rows stay unwritten.
  WalkFile file("/dev/full");
  file.Add("r1");
  file.Add("r2");
  EXPECT_EQ(file.Unwritten(), 2u);
  EXPECT_NE(file.Problem().find("No space left on device"), std::string::npos) << file.Problem();
  const fs::path other = dir.Path / "other.csv";
  // MoveTo switches the path and writes the header plus every row kept so far into the new file.
  file.MoveTo(other.string());
  EXPECT_EQ(file.Path(), other.string());
  EXPECT_EQ(file.Unwritten(), 0u);
  EXPECT_EQ(Read(other), std::string(Header) + "r1\r\nr2\r\n");
}
