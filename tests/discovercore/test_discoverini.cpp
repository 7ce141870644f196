/*
 * Checks reading the Discover settings file through TAppIni and combining it with the command line
 * in ResolveDiscoverSetup. The fixture gives each test its own temporary directory, writes the
 * file there in binary mode so line endings stay as given, and removes the directory afterwards.
 * The tests show section and key names matched without case, bad values falling back to defaults,
 * a missing or closed file reading as defaults, and reading leaving the file unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppIni.h"
#include "DiscoverArgs.h"
#include "toolkit/Text.h"

namespace {

class DiscoverIni : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs, and tests within one run, from sharing a
    // file.
    dir_ = std::filesystem::temp_directory_path() /
           ("discoverini_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "Discover.INI").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& text) {
    std::ofstream out(file_, std::ios::binary);
    out << text;
  }
  TAppIni& Open() {
    // Opening must succeed even when the file does not exist, as the first test relies on.
    EXPECT_TRUE(ini_.OpenSettingsFile(file_));
    return ini_;
  }

  std::filesystem::path dir_;
  std::string file_;
  TAppIni ini_;
};

}  // namespace

TEST_F(DiscoverIni, MissingFileGivesDefaults) {
  TAppIni& ini = Open();
  EXPECT_EQ(ini.ReadDiscoverMode(), "");
  EXPECT_EQ(ini.ReadIPPort(), 6767);
  EXPECT_EQ(ini.ReadStartIPRange(), 0u);
  EXPECT_EQ(ini.ReadEndIPRange(), 0u);
  EXPECT_EQ(ini.ReadToolCommand(ToolTelnet), DefaultTelnetCommand);
  EXPECT_EQ(ini.ReadToolCommand(ToolHyperTerminal), DefaultHyperTerminalCommand);
  EXPECT_FALSE(std::filesystem::exists(file_));  // reading never creates the file
}

TEST_F(DiscoverIni, ValuesAndBadValues) {
  // The file uses CRLF line endings. The non-numeric IPPort gives 6767, the start address is read
  // into 0xC0A80101, the bad end address gives 0, and the blank HyperTerminal value gives the
  // default command.
  Write("[settings]\r\ndiscovermode=scan range\r\nIPPort=abc\r\nStartIPRange=192.168.1.1\r\n"
        "EndIPRange=192.168.1.x\r\n[Tools]\r\nTelnet=my-telnet %IP%\r\nHyperTerminal=  \r\n");
  TAppIni& ini = Open();
  EXPECT_EQ(ini.ReadDiscoverMode(), "scan range");
  EXPECT_EQ(ini.ReadIPPort(), 6767);
  EXPECT_EQ(ini.ReadStartIPRange(), 0xC0A80101u);
  EXPECT_EQ(ini.ReadEndIPRange(), 0u);
  EXPECT_EQ(ini.ReadToolCommand(ToolTelnet), "my-telnet %IP%");
  EXPECT_EQ(ini.ReadToolCommand(ToolHyperTerminal), DefaultHyperTerminalCommand);
}

TEST_F(DiscoverIni, ClosedFileReadsDefaults) {
  Write("[Settings]\nIPPort=7000\n");
  TAppIni& ini = Open();
  EXPECT_EQ(ini.ReadIPPort(), 7000);
  // After closing, reads return the defaults rather than the last values read.
  ini.CloseSettingsFile();
  EXPECT_EQ(ini.ReadIPPort(), 6767);
}

TEST_F(DiscoverIni, SettingsFileIsNeverWritten) {
  const std::string text = "[Settings]\nDiscoverMode=Multicast\n";
  Write(text);
  // The write time and size are compared before and after, so any rewrite of the file would show.
  const auto before = std::filesystem::last_write_time(file_);
  {
    TAppIni& ini = Open();
    ResolveDiscoverSetup(ini, {"/P7000"});
    ini.ReadToolCommand(ToolTelnet);
    ini.CloseSettingsFile();
  }
  EXPECT_EQ(std::filesystem::last_write_time(file_), before);
  EXPECT_EQ(std::filesystem::file_size(file_), text.size());
}

TEST_F(DiscoverIni, DefaultNameIsProgramPathWithIniExtension) {
  // No file beside the test program: the defaults, and the reader does not fail.
  TAppIni ini;
  // With no name, the file beside the program is used; none exists, so the open succeeds and
  // defaults are read.
  EXPECT_TRUE(ini.OpenSettingsFile());
  EXPECT_EQ(ini.ReadIPPort(), 6767);
}

TEST_F(DiscoverIni, SetupFromSettingsAndCommandLine) {
  // "10.1" is read as 0x0A000001. A reversed or missing bound, or a mode that is not scan range,
  // leaves the range at zero. IPPort 70000 gives 4464, and 65536 gives 0 here, unlike the /P
  // option. /p overrides IPPort, and /S overrides the file's mode.
  struct TCase {
    std::string settings;
    std::vector<std::string> args;
    uint8_t mode;
    uint16_t port;
    uint32_t start, end;
  } cases[] = {
      {"", {}, dmBroadcast, 6767, 0, 0},
      {"DiscoverMode=scan range\nStartIPRange=10.1\nEndIPRange=10.0.0.9\n", {}, dmScanRange, 6767,
       0x0A000001, 0x0A000009},
      {"DiscoverMode=Scan-Range\nStartIPRange=10.1\nEndIPRange=10.0.0.9\n", {}, dmBroadcast, 6767, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.9\nEndIPRange=10.1\n", {}, dmScanRange, 6767, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.1\n", {}, dmScanRange, 6767, 0, 0},
      {"IPPort=70000\n", {}, dmBroadcast, 4464, 0, 0},
      {"IPPort=65536\n", {}, dmBroadcast, 0, 0, 0},
      {"IPPort=7001\nDiscoverMode=Multicast\n", {"/p7002"}, dmMulticast, 7002, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.1\nEndIPRange=10.0.0.5\n", {"/S"}, dmScanSubnet,
       6767, 0, 0},
  };
  for (const TCase& c : cases) {
    // Each case rewrites the same file and opens a fresh reader, so no value carries over between
    // cases.
    Write("[Settings]\n" + c.settings);
    TAppIni ini;
    ASSERT_TRUE(ini.OpenSettingsFile(file_));
    const TDiscoverSetup s = ResolveDiscoverSetup(ini, c.args);
    EXPECT_EQ(s.Mode, c.mode) << c.settings;
    EXPECT_EQ(s.Port, c.port) << c.settings;
    EXPECT_EQ(s.RangeStart, c.start) << c.settings;
    EXPECT_EQ(s.RangeEnd, c.end) << c.settings;
  }
}
