#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "discover/core/DiscoverSettings.h"
#include "discover/core/DiscoverOptions.h"
#include "toolkit/Text.h"

using namespace discover;

namespace {

class DiscoverSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  DiscoverSettings& Open() {
    EXPECT_TRUE(ini_.Open(file_));
    return ini_;
  }

  std::filesystem::path dir_;
  std::string file_;
  DiscoverSettings ini_;
};

}  // namespace

TEST_F(DiscoverSettingsTest, MissingFileGivesDefaults) {
  DiscoverSettings& ini = Open();
  EXPECT_EQ(ini.ReadDiscoverMode(), "");
  EXPECT_EQ(ini.ReadIpPort(), 6767);
  EXPECT_EQ(ini.ReadStartIpRange(), 0u);
  EXPECT_EQ(ini.ReadEndIpRange(), 0u);
  EXPECT_EQ(ini.ReadToolCommand(ToolTelnet), DefaultTelnetCommand);
  EXPECT_EQ(ini.ReadToolCommand(ToolHyperTerminal), DefaultHyperTerminalCommand);
  EXPECT_FALSE(std::filesystem::exists(file_));  // reading never creates the file
}

TEST_F(DiscoverSettingsTest, ValuesAndBadValues) {
  Write("[settings]\r\ndiscovermode=scan range\r\nIPPort=abc\r\nStartIPRange=192.168.1.1\r\n"
        "EndIPRange=192.168.1.x\r\n[Tools]\r\nTelnet=my-telnet %IP%\r\nHyperTerminal=  \r\n");
  DiscoverSettings& ini = Open();
  EXPECT_EQ(ini.ReadDiscoverMode(), "scan range");
  EXPECT_EQ(ini.ReadIpPort(), 6767);
  EXPECT_EQ(ini.ReadStartIpRange(), 0xC0A80101u);
  EXPECT_EQ(ini.ReadEndIpRange(), 0u);
  EXPECT_EQ(ini.ReadToolCommand(ToolTelnet), "my-telnet %IP%");
  EXPECT_EQ(ini.ReadToolCommand(ToolHyperTerminal), DefaultHyperTerminalCommand);
}

TEST_F(DiscoverSettingsTest, ClosedFileReadsDefaults) {
  Write("[Settings]\nIPPort=7000\n");
  DiscoverSettings& ini = Open();
  EXPECT_EQ(ini.ReadIpPort(), 7000);
  ini.Close();
  EXPECT_EQ(ini.ReadIpPort(), 6767);
}

TEST_F(DiscoverSettingsTest, SettingsFileIsNeverWritten) {
  const std::string text = "[Settings]\nDiscoverMode=Multicast\n";
  Write(text);
  const auto before = std::filesystem::last_write_time(file_);
  {
    DiscoverSettings& ini = Open();
    ResolveSetup(ini, {"/P7000"});
    ini.ReadToolCommand(ToolTelnet);
    ini.Close();
  }
  EXPECT_EQ(std::filesystem::last_write_time(file_), before);
  EXPECT_EQ(std::filesystem::file_size(file_), text.size());
}

TEST_F(DiscoverSettingsTest, DefaultNameIsProgramPathWithIniExtension) {
  // No file beside the test program: the defaults, and the reader does not fail.
  DiscoverSettings ini;
  EXPECT_TRUE(ini.Open());
  EXPECT_EQ(ini.ReadIpPort(), 6767);
}

TEST_F(DiscoverSettingsTest, SetupFromSettingsAndCommandLine) {
  struct Case {
    std::string settings;
    std::vector<std::string> args;
    DiscoveryMode mode;
    uint16_t port;
    uint32_t start, end;
  } cases[] = {
      {"", {}, DiscoveryMode::Broadcast, 6767, 0, 0},
      {"DiscoverMode=scan range\nStartIPRange=10.1\nEndIPRange=10.0.0.9\n", {}, DiscoveryMode::ScanRange, 6767,
       0x0A000001, 0x0A000009},
      {"DiscoverMode=Scan-Range\nStartIPRange=10.1\nEndIPRange=10.0.0.9\n", {}, DiscoveryMode::Broadcast, 6767, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.9\nEndIPRange=10.1\n", {}, DiscoveryMode::ScanRange, 6767, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.1\n", {}, DiscoveryMode::ScanRange, 6767, 0, 0},
      {"IPPort=70000\n", {}, DiscoveryMode::Broadcast, 4464, 0, 0},
      {"IPPort=65536\n", {}, DiscoveryMode::Broadcast, 0, 0, 0},
      {"IPPort=7001\nDiscoverMode=Multicast\n", {"/p7002"}, DiscoveryMode::Multicast, 7002, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.1\nEndIPRange=10.0.0.5\n", {"/S"}, DiscoveryMode::ScanSubnet,
       6767, 0, 0},
  };
  for (const Case& c : cases) {
    Write("[Settings]\n" + c.settings);
    DiscoverSettings ini;
    ASSERT_TRUE(ini.Open(file_));
    const DiscoverySetup s = ResolveSetup(ini, c.args);
    EXPECT_EQ(s.Mode, c.mode) << c.settings;
    EXPECT_EQ(s.Port, c.port) << c.settings;
    EXPECT_EQ(s.Range.Start, c.start) << c.settings;
    EXPECT_EQ(s.Range.End, c.end) << c.settings;
  }
}
