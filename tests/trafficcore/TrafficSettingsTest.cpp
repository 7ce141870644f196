/*
 * Tests the settings file kept beside the program. It covers the file name derived from the
 * program path, the start-up values of [Settings] with their bounds and defaults, and the endpoint
 * list in [IP Addresses] with its cap and key renumbering. It also covers the per-port serial
 * devices and the [Window] layout. Each fixture test gets its own temporary folder, writes INI
 * text with Put, drives TrafficSettings or OpenSettingsFile on program_, and compares the exact
 * bytes with Get. Files too large to read, and FIFOs, are opened on a helper thread, so a blocking
 * open ends in a timeout rather than a hung run.
 */
#include "traffic/core/TrafficSettings.h"
#include "toolkit/IniFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace traffic;

namespace fs = std::filesystem;

namespace {

// Gives each test its own mkdtemp folder, with program_ as a program path inside it and ini_ as
// the settings path expected from it; TearDown removes the folder with whatever the test left
// there.
class TrafficSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable array; if it fails,
    // ASSERT_NE ends SetUp before dir_ is set.
    char pattern[] = "/tmp/appini_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    program_ = dir_ + "/Traffic";
    // program_ has no extension, so .INI is appended, as the SettingsFileName test requires.
    ini_ = dir_ + "/Traffic.INI";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Binary mode keeps the CR LF pairs of the window tests unchanged. The temporary stream is
  // flushed and closed at the end of the statement, before the code under test opens the file.
  void Put(const std::string& content) { std::ofstream(ini_, std::ios::binary) << content; }
  // Returns the file's bytes unchanged; a missing file gives an empty string, because nothing can
  // be copied out of a stream that never opened.
  std::string Get() const {
    std::ifstream in(ini_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Endpoints(const TrafficSettings& s) const { return s.ReadIPAddresses(); }
  std::string dir_, program_, ini_;
};

// Only the extension of the last path part is replaced: the dot in v1.4 is a folder's, and in
// My.Traffic.exe only the text after the last dot goes.
TEST(SettingsFileName, ExtensionReplacedOrAppended) {
  EXPECT_EQ(SettingsFileName("/opt/tools/Traffic"), "/opt/tools/Traffic.INI");
  EXPECT_EQ(SettingsFileName("/opt/tools/Traffic.exe"), "/opt/tools/Traffic.INI");
  EXPECT_EQ(SettingsFileName("/opt/v1.4/Traffic"), "/opt/v1.4/Traffic.INI");
  EXPECT_EQ(SettingsFileName("/opt/My.Traffic.exe"), "/opt/My.Traffic.INI");
}

TEST_F(TrafficSettingsTest, WithoutAFileTheDefaultsApplyAndNothingIsCreated) {
  // With no file, reading gives the built-in defaults and an empty Problem; the last check shows
  // that reading never creates the file.
  const auto settings = OpenSettingsFile(program_);
  EXPECT_EQ(settings->FileName(), ini_);
  const StartSettings start = settings->ReadAll();
  EXPECT_EQ(start.DuplicateTimeSec, 9);
  EXPECT_TRUE(start.DuplicateCRCCheck);
  EXPECT_EQ(start.LogRateSec, 0);
  EXPECT_EQ(start.Points2Average, 8);
  EXPECT_EQ(start.ReconnectSec, 0);
  EXPECT_TRUE(start.IPAddresses.empty());
  EXPECT_EQ(start.Problem, "");
  EXPECT_FALSE(start.Refused);
  EXPECT_TRUE(Endpoints(*settings).empty());
  EXPECT_FALSE(fs::exists(ini_));
}

// Each row: one [Settings] line and what the start-up values are with it.
TEST_F(TrafficSettingsTest, ValuesOfTheSettingsSectionWithSafeBounds) {
  struct Case {
    const char* line;
    int dupTime;
    bool crc;
    int logRate;
    int points;
    int reconnect;
  };
  // Worked rows: LogRateSec -5 rises to 0, and INT_MAX falls to MaxLogRateSec. Points2Average 0 or
  // -3 becomes 1, and DuplicateTimeSec -1 becomes 0. Values with trailing text, such as 9s or
  // soon, keep the default. DuplicateCRCCheck 2 and yes both read as true. Key names match without
  // case, and spaces around = are allowed.
  const Case cases[] = {
      {"DuplicateCRCCheck=0", 9, false, 0, 8, 0},   {"DuplicateCRCCheck=2", 9, true, 0, 8, 0},
      {"duplicatecrccheck=yes", 9, true, 0, 8, 0},  {"LogRateSec=60", 9, true, 60, 8, 0},
      {"LogRateSec=-5", 9, true, 0, 8, 0},          {"LogRateSec=2147483647", 9, true, MaxLogRateSec, 8, 0},
      {"Points2Average=0", 9, true, 0, 1, 0},       {"Points2Average=-3", 9, true, 0, 1, 0},
      {"Points2Average=16", 9, true, 0, 16, 0},     {"DuplicateTimeSec=-1", 0, true, 0, 8, 0},
      {"DUPLICATETIMESEC = 30", 30, true, 0, 8, 0}, {"DuplicateTimeSec=9s", 9, true, 0, 8, 0},
      {"ReconnectSec=10", 9, true, 0, 8, 10},       {"ReconnectSec=-10", 9, true, 0, 8, 0},
      {"ReconnectSec=soon", 9, true, 0, 8, 0},
  };
  // One object serves every row, so each ReadAll must read the file again after Put has rewritten
  // it.
  const TrafficSettings settings(program_);
  for (const auto& c : cases) {
    // The lower-case section name checks that section names also match without case.
    Put(std::string("[settings]\n") + c.line + "\n");
    const StartSettings start = settings.ReadAll();
    EXPECT_EQ(start.DuplicateTimeSec, c.dupTime) << c.line;
    EXPECT_EQ(start.DuplicateCRCCheck, c.crc) << c.line;
    EXPECT_EQ(start.LogRateSec, c.logRate) << c.line;
    EXPECT_EQ(start.Points2Average, c.points) << c.line;
    EXPECT_EQ(start.ReconnectSec, c.reconnect) << c.line;
  }
}

// The silence alarm's two values: a decimal factor (0 turns the alarm off) and a minimum.
TEST_F(TrafficSettingsTest, SilenceAlarmValues) {
  // An empty body gives the defaults 3 and 120. A factor of 0.5 is raised to 1, and -1 lowers to 0
  // (alarm off). Trailing text, a decimal comma, nan and an empty value all keep 3. A negative
  // minimum clamps to 0, while a word keeps 120.
  const struct {
    const char* lines;
    double factor;
    int minSec;
  } cases[] = {
      {"", 3, 120},
      {"SilenceFactor=5\nSilenceMinSec=300", 5, 300},
      {"silencefactor = 2.5", 2.5, 120},
      {"SilenceFactor=0", 0, 120},
      {"SilenceFactor=-1", 0, 120},
      {"SilenceFactor=0.5", 1, 120},
      {"SilenceFactor=3x", 3, 120},
      {"SilenceFactor=2,5", 3, 120},
      {"SilenceFactor=nan", 3, 120},
      {"SilenceFactor=", 3, 120},
      {"SilenceMinSec=-10", 3, 0},
      {"SilenceMinSec=two", 3, 120},
  };
  const TrafficSettings settings(program_);
  for (const auto& c : cases) {
    Put(std::string("[Settings]\n") + c.lines + "\n");
    const StartSettings start = settings.ReadAll();
    // EXPECT_DOUBLE_EQ tolerates the rounding a parsed 2.5 may carry.
    EXPECT_DOUBLE_EQ(start.SilenceFactor, c.factor) << c.lines;
    EXPECT_EQ(start.SilenceMinSec, c.minSec) << c.lines;
  }
}

TEST_F(TrafficSettingsTest, EndpointsAreReadInFileOrder) {
  // Keys don't set the order, so 5=b|2 comes first. Only the first = splits key from value, so
  // a|1=x stays whole. A line without = (bare|3) is taken entirely, and [Other]'s 1=no|1 is not
  // read.
  Put("[IP Addresses]\n5=b|2\n1=a|1=x\nbare|3\n[Other]\n1=no|1\n");
  const TrafficSettings settings(program_);
  const std::vector<std::string> expected{"b|2", "a|1=x", "bare|3"};
  EXPECT_EQ(settings.ReadIPAddresses(), expected);
  EXPECT_EQ(settings.ReadAll().IPAddresses, expected);
}

// A hand-made section of 100 000 lines (still below the size limit) gives the newest ten.
TEST_F(TrafficSettingsTest, AHugeEndpointSectionGivesTheNewestTen) {
  // The size assertion below keeps the file under MaxIniFileSize, so the cap on endpoints decides
  // the result rather than the size refusal.
  constexpr int Lines = 100000;
  std::string content = "[IP Addresses]\n";
  // Line i holds h|(i % 10), so the last ten lines, 99991 to 100000, carry the digits 1 to 9 and
  // then 0.
  for (int i = 1; i <= Lines; ++i) content += std::to_string(i) + "=h|" + std::to_string(i % 10) + "\n";
  ASSERT_LT(content.size(), toolkit::MaxIniFileSize);
  Put(content);
  const TrafficSettings settings(program_);
  const std::vector<std::string> list = settings.ReadAll().IPAddresses;
  ASSERT_EQ(list.size(), static_cast<std::size_t>(MaxIPAddresses));
  EXPECT_EQ(list.front(), "h|1");  // line 99 991
  EXPECT_EQ(list.back(), "h|0");   // line 100 000
}

TEST_F(TrafficSettingsTest, AddIPAddressRemembersEachEndpointOnceWithoutCase) {
  TrafficSettings settings(program_);
  settings.AddIPAddress("127.0.0.1|1070");
  settings.AddIPAddress("myhost|1070");
  settings.AddIPAddress("127.0.0.1|1070");
  settings.AddIPAddress("MyHost|1070");
  EXPECT_EQ(Get(), "[IP Addresses]\n1=127.0.0.1|1070\n2=myhost|1070\n");
}

TEST_F(TrafficSettingsTest, EmptyAndAbsentSectionBothStartAtKeyOne) {
  // An empty section ahead of [Settings] receives key 1 in place. An absent section is appended
  // after the existing ones.
  Put("[IP Addresses]\n[Settings]\nLogRateSec=5\n");
  TrafficSettings settings(program_);
  settings.AddIPAddress("a|1");
  EXPECT_EQ(Get(), "[IP Addresses]\n1=a|1\n[Settings]\nLogRateSec=5\n");

  Put("[Settings]\nLogRateSec=5\n");
  // The same object sees the file Put rewrote, so no state from the first add carries over.
  settings.AddIPAddress("a|1");
  EXPECT_EQ(Get(), "[Settings]\nLogRateSec=5\n[IP Addresses]\n1=a|1\n");
}

// A hand-edited section with a gap: key count + 1 is taken, the next free one is used.
TEST_F(TrafficSettingsTest, NewEndpointNeverOverwritesAKeyInUse) {
  // Two keys give a count + 1 of 3, which is in use, so 4 is chosen; writing to 3 would have lost
  // c|3.
  Put("[IP Addresses]\n1=a|1\n3=c|3\n");
  TrafficSettings settings(program_);
  settings.AddIPAddress("d|4");
  EXPECT_EQ(Get(), "[IP Addresses]\n1=a|1\n3=c|3\n4=d|4\n");
}

TEST_F(TrafficSettingsTest, EleventhEndpointRotatesToKeysZeroToNine) {
  TrafficSettings settings(program_);
  std::string expected = "[IP Addresses]\n";
  // Ten additions from an empty file take keys 1 to 10 in the order added.
  for (int i = 1; i <= 10; ++i) {
    settings.AddIPAddress("host" + std::to_string(i) + "|1");
    expected += std::to_string(i) + "=host" + std::to_string(i) + "|1\n";
  }
  EXPECT_EQ(Get(), expected) << "a list built from empty has keys 1..10";

  // The eleventh endpoint drops host1 and renumbers the nine survivors plus the new one as keys 0
  // to 9, with key k holding host(k+2): 0=host2, 9=host11.
  settings.AddIPAddress("host11|1");
  expected = "[IP Addresses]\n";
  for (int i = 0; i <= 9; ++i) expected += std::to_string(i) + "=host" + std::to_string(i + 2) + "|1\n";
  EXPECT_EQ(Get(), expected);

  // HOST5|1 matches host5|1 without case, so the file stays byte for byte.
  settings.AddIPAddress("HOST5|1");  // known: nothing moves
  EXPECT_EQ(Get(), expected);
  // host12 pushes out host2, leaving host3 to host12 in file order.
  settings.AddIPAddress("host12|1");
  const auto list = Endpoints(settings);
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), "host3|1");
  EXPECT_EQ(list.back(), "host12|1");
}

TEST_F(TrafficSettingsTest, HandEditedOverlongListKeepsTheNewestTen) {
  // Twelve hand-written keys plus one new endpoint make thirteen. The newest nine old ones (h4 to
  // h12) take keys 0 to 8, and the new one takes 9. The comment before the section and [Serial
  // Ports] after it stay as they were.
  std::string content = "; mine\n[IP Addresses]\n";
  for (int i = 1; i <= 12; ++i) content += std::to_string(i) + "=h" + std::to_string(i) + "\n";
  Put(content + "[Serial Ports]\n1=/dev/ttyUSB0\n");
  TrafficSettings settings(program_);
  settings.AddIPAddress("new");
  std::string expected = "; mine\n[IP Addresses]\n";
  for (int i = 0; i <= 8; ++i) expected += std::to_string(i) + "=h" + std::to_string(i + 4) + "\n";
  EXPECT_EQ(Get(), expected + "9=new\n[Serial Ports]\n1=/dev/ttyUSB0\n");
}

TEST_F(TrafficSettingsTest, RefusedWriteRaisesUnableToWriteWithTheFileName) {
  Put("[IP Addresses]\n1=a|1\n");
  // A read-only file: the add must throw IniFileError with the file named in the message, and the
  // file keeps its bytes.
  chmod(ini_.c_str(), 0444);
  TrafficSettings settings(program_);
  try {
    settings.AddIPAddress("b|2");
    FAIL() << "expected EIniFileException";
  } catch (const toolkit::IniFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini_);
  }
  EXPECT_EQ(Get(), "[IP Addresses]\n1=a|1\n");
}

// What takes the settings file's place must neither block the start nor take its
// memory: a 2 MiB file and a FIFO are refused (defaults, told once, never written
// over); a file one byte below the limit reads.
struct StartAttempt {
  // What ReadAll returned on the helper thread.
  StartSettings Start;
  // The message of a refused write kept as it is, or "not refused: " plus the message of any other
  // IniFileError, so the test can tell the two outcomes apart.
  std::string WriteError;
};

// Reads and writes on a thread of its own: only a timeout ends a read that waits for
// a FIFO's writer. A thread that never returns is left behind; the test fails.
std::optional<StartAttempt> StartWithin(std::chrono::seconds limit, const std::string& program) {
  // program is captured by value, so the detached thread keeps its own copy after StartWithin
  // returns; the settings object lives only inside the thread.
  std::packaged_task<StartAttempt()> task([program] {
    StartAttempt a;
    TrafficSettings settings(program);
    a.Start = settings.ReadAll();
    try {
      settings.AddIPAddress("new|1");
    } catch (const toolkit::IniFileRefusedError& e) {
      a.WriteError = e.what();
    } catch (const toolkit::IniFileError& e) {
      a.WriteError = std::string("not refused: ") + e.what();
    }
    return a;
  });
  std::future<StartAttempt> result = task.get_future();
  // Detaching lets the test continue past a read blocked on a FIFO; the future still delivers the
  // result if the thread ends.
  std::thread(std::move(task)).detach();
  if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return result.get();
}

// Appends comment lines of at most 1000 bytes, semicolons ended by a newline, until the text is
// exactly size bytes; the last line gets the room left. Example: a 52-byte head and size 2500 give
// lines of 1000, 1000 and 448 bytes. A head already at or over size is returned unchanged.
std::string Padded(const std::string& head, std::size_t size) {
  std::string content = head;
  while (content.size() < size) {
    const std::size_t room = size - content.size();
    const std::size_t line = std::min<std::size_t>(room, 1000);
    content += std::string(line - 1, ';') + "\n";
  }
  return content;
}

TEST_F(TrafficSettingsTest, OversizedFileOrFifoStartsWithDefaultsAndIsNeverWritten) {
  const std::string head = "[Settings]\nDuplicateTimeSec=30\n[IP Addresses]\n1=a|1\n";
  struct Case {
    const char* name;
    std::function<void()> make;
    bool refused;
    std::string reason;
  };
  // A regular file twice the limit, a named pipe that a read would wait on until a writer opens
  // it, and a regular file one byte below the limit that must read normally.
  const Case cases[] = {
      {"2 MiB file", [&] { Put(Padded(head, 2 * toolkit::MaxIniFileSize)); }, true,
       std::to_string(2 * toolkit::MaxIniFileSize) + " bytes, more than the " +
           std::to_string(toolkit::MaxIniFileSize) + " a settings file may hold"},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(ini_.c_str(), 0600), 0); }, true, "a FIFO, not a file"},
      {"1 MiB minus one byte", [&] { Put(Padded(head, toolkit::MaxIniFileSize - 1)); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no file: mkfifo fails on an existing path, and Put would otherwise
    // open the FIFO left by the previous case and wait for a reader.
    fs::remove(ini_);
    c.make();
    // Only a regular file is read here, because Get on the FIFO would block this thread; for the
    // FIFO, before stays empty and the final byte check is skipped.
    const auto before = fs::status(ini_).type() == fs::file_type::regular ? Get() : "";
    const std::optional<StartAttempt> a = StartWithin(std::chrono::seconds(5), program_);
    ASSERT_TRUE(a.has_value()) << "blocked";
    EXPECT_EQ(a->Start.Refused, c.refused);
    if (!c.refused) {
      // DuplicateTimeSec=30 and the lone endpoint come from head, showing the padded file was read
      // whole and not replaced by defaults.
      EXPECT_EQ(a->Start.DuplicateTimeSec, 30);
      EXPECT_EQ(a->Start.IPAddresses, std::vector<std::string>{"a|1"});
      EXPECT_EQ(a->Start.Problem, "");
      // Read whole, but one more line would take it past the limit: not written either.
      EXPECT_EQ(a->WriteError.rfind("not refused: Unable to write to " + ini_ + ": it would hold ", 0), 0u)
          << a->WriteError;
      continue;
    }
    // A refused file gives the defaults and no endpoints, even though its head holds
    // DuplicateTimeSec=30 and a|1.
    EXPECT_EQ(a->Start.DuplicateTimeSec, DefaultDuplicateTimeSec);
    EXPECT_TRUE(a->Start.IPAddresses.empty());
    // rfind with position 0 returns 0 only when Problem starts with the given text, which makes
    // this a prefix check.
    EXPECT_EQ(a->Start.Problem.rfind("Unable to read " + ini_ + ": " + c.reason + ". ", 0), 0u) << a->Start.Problem;
    EXPECT_EQ(a->WriteError, "Unable to write to " + ini_ + ": " + c.reason + "; the file is left as it is");
    if (!before.empty()) {
      EXPECT_TRUE(Get() == before) << "written over";
    }
  }
}

// An unset port reads as an empty string. SerialDevice then falls back to /dev/ttyS followed by
// the port minus one (port 1 gives ttyS0, port 32 gives ttyS31). A second write to port 3 replaces
// its value instead of adding a line.
TEST_F(TrafficSettingsTest, SerialDevicesAreRememberedPerPortNumber) {
  TrafficSettings settings(program_);
  EXPECT_EQ(settings.ReadSerialDevice(1), "");
  EXPECT_EQ(SerialDevice(settings, 1), "/dev/ttyS0");
  EXPECT_EQ(SerialDevice(settings, 32), "/dev/ttyS31");
  settings.WriteSerialDevice(3, "/dev/pts/7");
  settings.WriteSerialDevice(3, "/dev/ttyUSB0");
  EXPECT_EQ(SerialDevice(settings, 3), "/dev/ttyUSB0");
  EXPECT_EQ(Get(), "[Serial Ports]\n3=/dev/ttyUSB0\n");
}

}  // namespace

TEST_F(TrafficSettingsTest, WindowLayoutRoundTripsInItsOwnSectionBesideTheOthers) {
  // The file's CR LF endings and its comment line must survive, and the new [Window] lines take CR
  // LF too.
  Put("; kept\r\n[Settings]\r\nLogRateSec=60\r\n[IP Addresses]\r\n1=a|1\r\n");
  TrafficSettings settings(program_);
  const WindowLayout none = settings.ReadWindowLayout();
  EXPECT_FALSE(none.Geometry);
  EXPECT_TRUE(none.ColumnWidths.empty());
  EXPECT_FALSE(none.Sorting);
  EXPECT_FALSE(none.LogPaneShown);

  WindowLayout layout;
  // A negative Left, a window partly off the left edge, must be written and read back as it is.
  layout.Geometry = WindowGeometry{-5, 40, 1200, 700};
  layout.Maximized = true;
  layout.ListTreeSizes = {900, 300};
  layout.LogSizes = {500, 120};
  layout.LogPaneShown = true;
  layout.ColumnWidths = {160, 90, 110, 80, 60, 75};
  SortState sorting;
  // One click on Age gives the state read back below: Age first and reversed, Sensor second and
  // not reversed.
  sorting.ColumnClick(SensorColumn::Age);
  layout.Sorting = sorting;
  layout.NaturalSort = true;
  settings.WriteWindowLayout(layout);
  // The sort columns are written as numbers: Age as 5 and Sensor as 0.
  EXPECT_EQ(Get(),
            "; kept\r\n[Settings]\r\nLogRateSec=60\r\n[IP Addresses]\r\n1=a|1\r\n[Window]\r\n"
            "Left=-5\r\nTop=40\r\nWidth=1200\r\nHeight=700\r\nMaximized=1\r\n"
            "ListTreeSizes=900,300\r\nLogSizes=500,120\r\nLogPane=1\r\n"
            "ColumnWidths=160,90,110,80,60,75\r\n"
            "SortColumn=5\r\nSortReverse=1\r\nSecondColumn=0\r\nSecondReverse=0\r\nNaturalSort=1\r\n");
  const WindowLayout back = settings.ReadWindowLayout();
  EXPECT_EQ(back.Geometry, layout.Geometry);
  EXPECT_TRUE(back.Maximized);
  EXPECT_EQ(back.ListTreeSizes, layout.ListTreeSizes);
  EXPECT_EQ(back.LogSizes, layout.LogSizes);
  EXPECT_TRUE(back.LogPaneShown);
  EXPECT_EQ(back.ColumnWidths, layout.ColumnWidths);
  ASSERT_TRUE(back.Sorting);
  EXPECT_EQ(back.Sorting->SortColumn, SensorColumn::Age);
  EXPECT_TRUE(back.Sorting->SortReverse);
  EXPECT_EQ(back.Sorting->SecondColumn, SensorColumn::Sensor);
  EXPECT_FALSE(back.Sorting->SecondReverse);
  EXPECT_TRUE(back.NaturalSort);

  // written again: the section is replaced, not added to; unset values are left out
  settings.WriteWindowLayout(WindowLayout{});
  // The earlier [Window] lines are gone, and the three flags are still written, as 0.
  EXPECT_EQ(Get(),
            "; kept\r\n[Settings]\r\nLogRateSec=60\r\n[IP Addresses]\r\n1=a|1\r\n[Window]\r\n"
            "Maximized=0\r\nLogPane=0\r\nNaturalSort=0\r\n");
}

// Hand-edited or damaged values: each one falls back to the window's default alone.
TEST_F(TrafficSettingsTest, WindowLayoutValuesOutOfRangeAreLeftUnset) {
  // Each flag tells whether that part of the layout is expected to come back set.
  struct Case {
    const char* lines;
    bool geometry, listTree, columns, sorting;
  };
  // The first row sets every part; each later row breaks one rule. The broken rules are a zero
  // Width, a missing Left, a Height of 999999, three list-tree sizes or five widths, a negative
  // size or a non-number, SortColumn 6, and a sort column without a second one. Spaces around
  // numbers, as in " 7 , 8 ", are accepted.
  const Case cases[] = {
      {"Left=1\nTop=2\nWidth=3\nHeight=4\nListTreeSizes=1,2\nColumnWidths=1,2,3,4,5,6\n"
       "SortColumn=2\nSecondColumn=4\n",
       true, true, true, true},
      {"Left=1\nTop=2\nWidth=0\nHeight=4\n", false, false, false, false},
      {"Top=2\nWidth=3\nHeight=4\n", false, false, false, false},
      {"Left=1\nTop=2\nWidth=3\nHeight=999999\n", false, false, false, false},
      {"ListTreeSizes=1,2,3\nColumnWidths=1,2,3,4,5\n", false, false, false, false},
      {"ListTreeSizes=1,-2\nColumnWidths=1,2,3,4,5,x\n", false, false, false, false},
      {"ListTreeSizes= 7 , 8 \n", false, true, false, false},
      {"SortColumn=6\nSecondColumn=4\n", false, false, false, false},
      {"SortColumn=1\n", false, false, false, false},
  };
  for (const Case& k : cases) {
    Put(std::string("[window]\n") + k.lines);
    // A new settings object for each row, so nothing read for an earlier row can leak into the
    // next.
    const WindowLayout layout = TrafficSettings(program_).ReadWindowLayout();
    EXPECT_EQ(layout.Geometry.has_value(), k.geometry) << k.lines;
    EXPECT_EQ(!layout.ListTreeSizes.empty(), k.listTree) << k.lines;
    EXPECT_EQ(!layout.ColumnWidths.empty(), k.columns) << k.lines;
    EXPECT_EQ(layout.Sorting.has_value(), k.sorting) << k.lines;
  }
}

// Writing a layout to a read-only file throws IniFileError and leaves the existing bytes
// untouched.
TEST_F(TrafficSettingsTest, RefusedWindowLayoutWriteRaisesAndKeepsTheFile) {
  Put("[IP Addresses]\n1=a|1\n");
  chmod(ini_.c_str(), 0444);
  TrafficSettings settings(program_);
  EXPECT_THROW(settings.WriteWindowLayout(WindowLayout{}), toolkit::IniFileError);
  EXPECT_EQ(Get(), "[IP Addresses]\n1=a|1\n");
}
