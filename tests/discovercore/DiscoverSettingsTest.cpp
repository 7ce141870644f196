/*
 * Checks how DiscoverSettings reads Discover.INI and how ResolveSetup merges those values with
 * command-line arguments into a DiscoverySetup. Each test gets its own temporary folder, writes
 * the file text with Write and reads it through the fixture's reader; TearDown removes the folder.
 * A missing, closed or refused file reads as the defaults (port 6767, Broadcast, no range). A file
 * that is refused is reported once, through Problem() or a note in the resolved setup, and Open
 * does not fail for it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "discover/core/DiscoverSettings.h"
#include "discover/core/DiscoverOptions.h"
#include "toolkit/Text.h"

using namespace discover;

namespace {

// Holds the per-test file path and one reader; Open() hands back that reader, so a test that needs
// a fresh reader after rewriting the file declares its own.
class DiscoverSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name both go into the folder name, so concurrent runs and
    // separate tests never share a settings file.
    dir_ = std::filesystem::temp_directory_path() / ("discoverini_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "Discover.INI").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& text) {
    // Binary mode writes "\r\n" as given, so the file's size equals the text's size, which the
    // write-time and size-limit tests depend on.
    std::ofstream out(file_, std::ios::binary);
    out << text;
  }
  DiscoverSettings& Open() {
    // Open is expected to succeed even when no file exists yet, as the missing-file test relies
    // on.
    EXPECT_TRUE(ini_.Open(file_));
    return ini_;
  }

  std::filesystem::path dir_;
  std::string file_;
  DiscoverSettings ini_;
};

}  // namespace

// Nothing has been written, so every value is a default: an empty mode name, port 6767, zero range
// bounds and the built-in tool commands.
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

// Section and key names match whatever their case ("[settings]", "discovermode") and CRLF line
// ends are read. A port that is not a number falls back to 6767, an end address that does not
// parse gives 0, and a tool command of only spaces gives the default.
TEST_F(DiscoverSettingsTest, ValuesAndBadValues) {
  Write(
      "[settings]\r\ndiscovermode=scan range\r\nIPPort=abc\r\nStartIPRange=192.168.1.1\r\n"
      "EndIPRange=192.168.1.x\r\n[Tools]\r\nTelnet=my-telnet %IP%\r\nHyperTerminal=  \r\n");
  DiscoverSettings& ini = Open();
  EXPECT_EQ(ini.ReadDiscoverMode(), "scan range");
  EXPECT_EQ(ini.ReadIpPort(), 6767);
  EXPECT_EQ(ini.ReadStartIpRange(), 0xC0A80101u);
  EXPECT_EQ(ini.ReadEndIpRange(), 0u);
  EXPECT_EQ(ini.ReadToolCommand(ToolTelnet), "my-telnet %IP%");
  EXPECT_EQ(ini.ReadToolCommand(ToolHyperTerminal), DefaultHyperTerminalCommand);
}

// The same object reads defaults after Close, so no value read before it is kept.
TEST_F(DiscoverSettingsTest, ClosedFileReadsDefaults) {
  Write("[Settings]\nIPPort=7000\n");
  DiscoverSettings& ini = Open();
  EXPECT_EQ(ini.ReadIpPort(), 7000);
  ini.Close();
  EXPECT_EQ(ini.ReadIpPort(), 6767);
}

// Neither resolving a setup with a command-line port nor reading a tool command writes back: the
// file's time and size stay as written.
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

// Open() without a name looks for the program's own path with an .INI extension; no such file
// exists beside the test program.
TEST_F(DiscoverSettingsTest, DefaultNameIsProgramPathWithIniExtension) {
  // No file beside the test program: the defaults, and the reader does not fail.
  DiscoverSettings ini;
  EXPECT_TRUE(ini.Open());
  EXPECT_EQ(ini.ReadIpPort(), 6767);
}

// "10.1" is the short form of 10.0.0.1. A range survives only in Scan Range mode with both bounds
// set and start not above end. IPPort keeps its low 16 bits, so 70000 - 65536 = 4464 and 65536
// gives 0. A command-line port replaces the file's.
TEST_F(DiscoverSettingsTest, SetupFromSettingsAndCommandLine) {
  struct Case {
    std::string settings;
    std::vector<std::string> args;
    DiscoveryMode mode;
    uint16_t port;
    uint32_t start, end;
  } cases[] = {
      {"", {}, DiscoveryMode::Broadcast, 6767, 0, 0},
      {"DiscoverMode=scan range\nStartIPRange=10.1\nEndIPRange=10.0.0.9\n",
       {},
       DiscoveryMode::ScanRange,
       6767,
       0x0A000001,
       0x0A000009},
      {"DiscoverMode=Scan-Range\nStartIPRange=10.1\nEndIPRange=10.0.0.9\n",
       {"/S"},
       DiscoveryMode::ScanSubnet,
       6767,
       0,
       0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.9\nEndIPRange=10.1\n", {}, DiscoveryMode::ScanRange, 6767, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.1\n", {}, DiscoveryMode::ScanRange, 6767, 0, 0},
      {"IPPort=70000\n", {}, DiscoveryMode::Broadcast, 4464, 0, 0},
      {"IPPort=65536\n", {}, DiscoveryMode::Broadcast, 0, 0, 0},
      {"IPPort=7001\nDiscoverMode=Multicast\n", {"/p7002"}, DiscoveryMode::Multicast, 7002, 0, 0},
      {"DiscoverMode=Scan Range\nStartIPRange=10.0.0.1\nEndIPRange=10.0.0.5\n",
       {"/S"},
       DiscoveryMode::ScanSubnet,
       6767,
       0,
       0},
  };
  for (const Case& c : cases) {
    // Each case rewrites the file and opens a new reader, so no value carries over from an earlier
    // case.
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

// When the mode name matches no mode, the error names the key, the value and the file. A mode
// given on the command line makes it harmless, but "/M" after "/P7000" is never read, so the error
// stays.
TEST_F(DiscoverSettingsTest, ModeNameThatNamesNoModeIsAnError) {
  Write("[Settings]\nDiscoverMode=Scan-Range\n");
  DiscoverSettings& ini = Open();
  const DiscoverySetup s = ResolveSetup(ini, {});
  EXPECT_EQ(s.Error, "DiscoverMode=Scan-Range in " + file_ +
                         " is not a discovery mode: give Broadcast, Multicast, Scan Subnet, Scan Range or Scan List. "
                         "Nothing is sent until it is set right.");
  EXPECT_TRUE(ResolveSetup(ini, {"/M"}).Error.empty());             // the command line chooses the mode
  EXPECT_FALSE(ResolveSetup(ini, {"/P7000", "/M"}).Error.empty());  // "/M" after the port is not read
  // A missing or blank DiscoverMode is Broadcast with no error.
  for (const char* blank : {"", "DiscoverMode=\n", "DiscoverMode=  \n"}) {
    Write(std::string("[Settings]\n") + blank);
    DiscoverSettings again;
    again.Open(file_);
    const DiscoverySetup b = ResolveSetup(again, {});
    EXPECT_TRUE(b.Error.empty()) << blank;
    EXPECT_EQ(b.Mode, DiscoveryMode::Broadcast) << blank;
  }
}

// Scan List entries are taken in key order, so key 1 comes first though written after key 2. An
// entry that is no address or range is skipped with a note. A limit that is zero, negative, not a
// number or missing gives DefaultSubnetLimit.
TEST_F(DiscoverSettingsTest, ScanListSubnetLimitAndTools) {
  Write(
      "[Settings]\nDiscoverMode=Scan List\nScanSubnetLimit=64\n[Scan List]\n2=10.0.0.9\n1=10.0.0.1-10.0.0.3\n"
      "3=nowhere\n[Tools]\nBrowser=firefox %URL%\n");
  DiscoverSettings& ini = Open();
  EXPECT_EQ(ini.ReadScanSubnetLimit(), 64u);
  EXPECT_EQ(ini.ReadToolCommand(ToolBrowser), "firefox %URL%");
  const DiscoverySetup list = ResolveSetup(ini, {});
  EXPECT_EQ(list.Mode, DiscoveryMode::ScanList);
  ASSERT_EQ(list.ScanList.size(), 2u);
  EXPECT_EQ(list.ScanList[0], InclusiveRange(0x0A000001, 0x0A000003));
  ASSERT_EQ(list.Notes.size(), 1u);
  EXPECT_NE(list.Notes[0].find("3=nowhere skipped"), std::string::npos);
  // With "/S" choosing Scan Subnet, the file's limit is carried into the setup.
  EXPECT_EQ(ResolveSetup(ini, {"/S"}).SubnetLimit, 64u);
  for (const char* bad : {"ScanSubnetLimit=0", "ScanSubnetLimit=-5", "ScanSubnetLimit=lots", ""}) {
    Write(std::string("[Settings]\n") + bad + "\n");
    DiscoverSettings again;
    again.Open(file_);
    EXPECT_EQ(again.ReadScanSubnetLimit(), DefaultSubnetLimit) << bad;
    EXPECT_EQ(again.ReadToolCommand(ToolBrowser), "") << bad;  // the desktop's browser
  }
}

// A file that is no settings file is read as empty, said once, and never waited on:
// Discover starts with its defaults.
TEST_F(DiscoverSettingsTest, RefusedFilesGiveDefaultsAndOneProblem) {
  const std::string settings = "[Settings]\r\nIPPort=7001\r\nDiscoverMode=Multicast\r\n";
  // Comment lines filling the file up to size bytes.
  const auto filled = [&](std::size_t size) {
    // Each comment line is 63 bytes (";", 60 dashes, CR, LF); the loop adds lines while a whole
    // one fits, and ';' characters pad the last few bytes, so the result is exactly size bytes.
    std::string text = settings;
    const std::string comment = ";" + std::string(60, '-') + "\r\n";
    while (text.size() + comment.size() <= size) text += comment;
    return text + std::string(size - text.size(), ';');
  };
  // Just below the limit: read whole.
  Write(filled(toolkit::MaxIniFileSize - 1));
  // One byte under toolkit::MaxIniFileSize the file is still read whole, and the values at its
  // start are used.
  ASSERT_EQ(std::filesystem::file_size(file_), toolkit::MaxIniFileSize - 1);
  {
    DiscoverSettings ini;
    ini.Open(file_);
    EXPECT_EQ(ini.Problem(), "");
    EXPECT_EQ(ResolveSetup(ini, {}).Port, 7001);
  }
  // 2 MiB: refused unread.
  Write(filled(2 * 1024 * 1024));
  {
    DiscoverSettings ini;
    ini.Open(file_);
    const DiscoverySetup s = ResolveSetup(ini, {});
    EXPECT_EQ(s.Port, DefaultDiscoveryPort);
    EXPECT_EQ(s.Mode, DiscoveryMode::Broadcast);
    ASSERT_EQ(s.Notes.size(), 1u);
    EXPECT_EQ(s.Notes[0].rfind("Unable to read " + file_ + ": 2097152 bytes", 0), 0u) << s.Notes[0];
  }
  // A FIFO nobody writes to: refused at once (the reader is guarded by a time-out).
  std::filesystem::remove(file_);
  // Opening a FIFO for reading waits for a writer that never comes, so the open runs on its own
  // thread and the test allows it at most 5 seconds to return.
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  auto opened = std::async(std::launch::async, [this] {
    DiscoverSettings ini;
    ini.Open(file_);
    return ResolveSetup(ini, {});
  });
  ASSERT_EQ(opened.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked on a FIFO";
  const DiscoverySetup fifo = opened.get();
  EXPECT_EQ(fifo.Port, DefaultDiscoveryPort);
  ASSERT_EQ(fifo.Notes.size(), 1u);
  EXPECT_NE(fifo.Notes[0].find("a FIFO, not a file"), std::string::npos) << fifo.Notes[0];
  // A directory in the file's place.
  std::filesystem::remove(file_);
  // A directory where the file should be is also refused, and Problem() says so.
  std::filesystem::create_directory(file_);
  DiscoverSettings dir;
  dir.Open(file_);
  EXPECT_NE(dir.Problem().find("a directory, not a file"), std::string::npos);
}
