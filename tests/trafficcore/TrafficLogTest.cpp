/*
 * Exercises the CSV traffic log: choosing the next numbered run file, writing one block of rows
 * per log tick, formatting each column, and failing without leaving partial output. Each test gets
 * a fresh directory from mkdtemp in SetUp, which TearDown removes, and a freshly created model
 * that AddSensor fills directly. WriteLog takes a file path, the model and a tick time, and
 * returns 1 when the block was written and 0 when it was not. WriteBlock also gives the failure
 * reason, and LogBlockFailureText turns that reason into the user message. Expected file contents
 * are built as the Header constant followed by rows ending in CRLF.
 */
#include "traffic/core/TrafficLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "traffic/core/CsvText.h"
#include "traffic/core/SensorKinds.h"
#include "toolkit/Text.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace fs = std::filesystem;

namespace {

// A fixed tick lets whole files be compared byte for byte.
const toolkit::DateTime Tick = toolkit::EncodeDateTime(2023, 12, 14, 9, 5, 7);
const std::string Header =
    "\"Time\",\"Serial No\",\"Name\",\"Kind\",\"Age\",\"Total Count\",\"Dup Count\","
    "\"Run Avg Age\",\"Max Gap\",\"Min Gap\"\r\n";

class TrafficLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/logtraf_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
    model_ = TrafficModel::Create();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Touch(const std::string& name, const std::string& content = "") const {
    std::ofstream(dir_ + name, std::ios::binary) << content;
  }
  std::string Get(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Writes straight into the next sensor slot and increments SensorCount. MinGap starts at NoGap,
  // which the log prints as 0.
  SensorRecord& AddSensor(int64_t serNo, const char* name, uint8_t kind, toolkit::DateTime last) {
    SensorRecord& s = model_->Sensors[model_->SensorCount++];
    s.SerialNumber = serNo;
    toolkit::SetField(s.Name, SensorNameWidth, name);
    s.Kind = kind;
    s.Stats.LastTime = last;
    s.Stats.MinGap = NoGap;
    return s;
  }
  // Two sensors that touch every column rule: the 65535 Min Gap, a truncated age,
  // toolkit::NeverTime, a quote in a name, "%3.1f" rounding and padding.
  void AddTwoSensors() {
    // An age of 59.9 s is truncated to 59 in the Age column. Sensor b has NeverTime as its last
    // time, and RunningAverage 123.456 prints as 123.5.
    SensorRecord& a = AddSensor(0x1A2B3C, "Tank", 10, Tick - 59.9 / toolkit::SecondsPerDay);
    a.Stats.Count = 12;
    a.Stats.Duplicates = 3;
    a.Stats.RunningAverage = 2.45f;
    a.Stats.MaxGap = 300;
    SensorRecord& b = AddSensor(-1, "Hall \"B\"", 0, toolkit::NeverTime);
    b.Stats.RunningAverage = 123.456f;
    b.Stats.MaxGap = 65535;
    b.Stats.MinGap = 7;
  }
  std::string dir_;
  std::unique_ptr<TrafficModel> model_;
};

// The result is the base name plus "_" plus a two-digit number one above the highest listed run.
// Names with other stems or extensions, or a non-numeric suffix such as "ab", are ignored. With
// both 99 and 100 present the result is 100, and an existing "My_01.Traffic.LOG" is not counted,
// so the same name comes back.
TEST_F(TrafficLogTest, RunNumbersFollowTheHighestListedName) {
  struct Case {
    std::vector<std::string> present;
    const char* base;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "Traffic.LOG", "Traffic_01.LOG"},
      {{"Traffic_01.LOG"}, "Traffic.LOG", "Traffic_02.LOG"},
      {{"Traffic_07.LOG", "Traffic_ab.LOG", "Traffic_03.LOG"}, "Traffic.LOG", "Traffic_08.LOG"},
      {{"Traffic_09.LOG", "Traffic_12.TXT", "Other_50.LOG"}, "Traffic.LOG", "Traffic_10.LOG"},
      {{"Traffic_99.LOG"}, "Traffic.LOG", "Traffic_100.LOG"},
      {{"Traffic_99.LOG", "Traffic_100.LOG"}, "Traffic.LOG", "Traffic_100.LOG"},
      {{}, "Traffic", "Traffic_01.LOG"},
      {{}, "My.Traffic.LOG", "My_01.Traffic.LOG"},
      {{"My_01.Traffic.LOG"}, "My.Traffic.LOG", "My_01.Traffic.LOG"},
  };
  for (const auto& c : cases) {
    // The directory is recreated for each case, so files from earlier cases do not count.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    for (const auto& name : c.present) Touch(name);
    EXPECT_EQ(MakeLogFileName(dir_ + c.base), dir_ + c.expected) << c.base << " after " << c.present.size();
    // MakeLogFileName only computes the name; the entry count stays the same.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})), c.present.size())
        << "making the name creates nothing";
  }
  fs::create_directory(dir_ + "Traffic_41.LOG");  // entries of any kind count
  EXPECT_EQ(MakeLogFileName(dir_ + "Traffic.LOG"), dir_ + "Traffic_42.LOG");
  // A folder that does not exist gives run 01.
  EXPECT_EQ(MakeLogFileName(dir_ + "missing/Traffic.LOG"), dir_ + "missing/Traffic_01.LOG");
  EXPECT_EQ(LogBaseName("/opt/tools/Traffic"), "/opt/tools/Traffic.LOG");
}

// The nested folders do not exist yet, and WriteLog creates them. The header is written once,
// before the first block.
TEST_F(TrafficLogTest, TwoTicksIntoANewFolderGiveTheWholeFileByteForByte) {
  AddTwoSensors();
  const std::string file = dir_ + "logs/run/Traffic_01.LOG";
  ASSERT_EQ(TrafficLog::WriteLog(file, *model_, Tick), 1);
  model_->Sensors[0].Stats.MinGap = 40;
  model_->Sensors[0].Stats.RunningAverage = 0.0f;
  // Sixty seconds later, a's age of 119.9 s truncates to 119. The changed MinGap of 40 and average
  // of 0.0 appear only in the second block. Each quote in b's name is doubled.
  ASSERT_EQ(TrafficLog::WriteLog(file, *model_, Tick + 60.0 / toolkit::SecondsPerDay), 1);
  EXPECT_EQ(Get(file), Header +
                           "12/14/23 09:05:07,\"00000000001A2B3C\",\"Tank\",\"Temperature\",59,12,3,2.5,300,0\r\n"
                           "12/14/23 09:05:07,\"FFFFFFFFFFFFFFFF\",\"Hall \"\"B\"\"\",\"Unknown\",4775706307,0,0,"
                           "123.5,65535,7\r\n"
                           "12/14/23 09:06:07,\"00000000001A2B3C\",\"Tank\",\"Temperature\",119,12,3,0.0,300,40\r\n"
                           "12/14/23 09:06:07,\"FFFFFFFFFFFFFFFF\",\"Hall \"\"B\"\"\",\"Unknown\",4775706367,0,0,"
                           "123.5,65535,7\r\n");
}

// An existing file gets no header. With no sensors, the first WriteLog leaves it byte for byte
// unchanged.
TEST_F(TrafficLogTest, ExistingFileIsAppendedWithoutSecondHeaderAndEmptyTableAddsNothing) {
  const std::string handMade = dir_ + "Traffic_05.LOG";
  Touch("Traffic_05.LOG", "made by hand\r\n");
  ASSERT_EQ(TrafficLog::WriteLog(handMade, *model_, Tick), 1);
  EXPECT_EQ(Get(handMade), "made by hand\r\n");

  // Kind 1 is written as "2CntRange", and the empty name is written as "".
  AddSensor(1, "", 1, Tick);
  ASSERT_EQ(TrafficLog::WriteLog(handMade, *model_, Tick), 1);
  EXPECT_EQ(Get(handMade),
            "made by hand\r\n"
            "12/14/23 09:05:07,\"0000000000000001\",\"\",\"2CntRange\",0,0,0,0.0,0,0\r\n");

  model_->SensorCount = 0;
  const std::string fresh = dir_ + "Traffic_06.LOG";
  // A new file with no sensors receives only the header.
  ASSERT_EQ(TrafficLog::WriteLog(fresh, *model_, Tick), 1);
  EXPECT_EQ(Get(fresh), Header);
}

TEST_F(TrafficLogTest, ColumnRules) {
  struct AgeCase {
    double seconds;
    int64_t age;
  };
  // Ages truncate toward zero: 59.9 gives 59, 0.4 gives 0, -0.5 gives 0 and -1.5 gives -1. Three
  // days give 259200.
  for (const auto& c : {AgeCase{59.9, 59}, AgeCase{60.0, 60}, AgeCase{0.4, 0}, AgeCase{-0.5, 0}, AgeCase{-1.5, -1},
                        AgeCase{86400.0 * 3, 259200}})
    EXPECT_EQ(LogAgeSeconds(Tick - c.seconds / toolkit::SecondsPerDay, Tick), c.age) << c.seconds;

  SensorRecord& s = AddSensor(0x123456789ABCDEF0, "", 99, Tick);
  std::memset(s.Name, 'N', SensorNameWidth);  // full width, no NUL
  s.Stats.RunningAverage = 1234.56f;
  // A name with no NUL is read to its full 33 characters. Kind 99 gives an empty kind column, and
  // 1234.56 prints as 1234.6.
  EXPECT_EQ(LogRow(s, Tick),
            "12/14/23 09:05:07,\"123456789ABCDEF0\",\"" + std::string(33, 'N') + "\",\"\",0,0,0,1234.6,0,0");

  EXPECT_EQ(CsvQuote("plain"), "\"plain\"");
  // Each embedded quote is doubled, and the whole text is wrapped in quotes.
  EXPECT_EQ(CsvQuote("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
}

// The block is built in one buffer with the tick's time formatted once; each row must
// read as its columns formatted one by one, whatever the records hold.
TEST_F(TrafficLogTest, BlockRowsEqualTheirColumnsFormattedOneByOne) {
  // The fixed seed makes the random records the same on every run.
  std::mt19937_64 rng(5);
  const auto pick = [&rng](int64_t n) { return static_cast<int64_t>(rng() % static_cast<uint64_t>(n)); };
  std::string expected = Header;
  for (int i = 0; i < MaxSensors; ++i) {
    std::string name;
    // One name in four fills the whole field. Names draw from space, quote, comma, semicolon, 'a',
    // 'b' and the byte 0xE9.
    const int64_t length = pick(4) == 0 ? SensorNameWidth : pick(SensorNameWidth);
    for (int64_t k = 0; k < length; ++k) name += "ab \",;\xe9"[pick(7)];
    // Last times are NeverTime, up to 100 days in the past, or a fraction of a day ahead, which
    // gives a negative age.
    const double ages[] = {toolkit::NeverTime, Tick - pick(100000) / 1000.0, Tick + pick(5000) / 1e6};
    SensorRecord& s = AddSensor(static_cast<int64_t>(rng()), "", static_cast<uint8_t>(pick(40)), ages[pick(3)]);
    std::memcpy(s.Name, name.data(), name.size());  // a full-width name keeps no NUL
    SensorStats& st = s.Stats;
    st.Count = static_cast<int32_t>(rng());
    st.Duplicates = static_cast<int32_t>(pick(1000)) - 10;
    // The averages include values at the edge of "%3.1f" rounding, such as 0.05, 0.25 and 99.95,
    // and also the large value 4e9.
    const float averages[] = {0.0f, 0.05f, 0.25f, 99.95f, static_cast<float>(pick(1 << 20)) / 64.0f, 4e9f};
    st.RunningAverage = averages[pick(6)];
    st.MaxGap = static_cast<uint16_t>(rng());
    st.MinGap = pick(3) == 0 ? NoGap : static_cast<uint16_t>(rng());

    char average[64];
    std::snprintf(average, sizeof average, "%3.1f", static_cast<double>(st.RunningAverage));
    expected += toolkit::FormatDateTime("mm/dd/yy hh:nn:ss", Tick) + ',' + CsvQuote(SerialNumberText(s.SerialNumber)) +
                ',' + CsvQuote(toolkit::FieldText(s.Name, SensorNameWidth)) + ',' + CsvQuote(KindName(s.Kind)) + ',' +
                std::to_string(LogAgeSeconds(st.LastTime, Tick)) + ',' + std::to_string(st.Count) + ',' +
                std::to_string(st.Duplicates) + ',' + average + ',' + std::to_string(st.MaxGap) + ',' +
                std::to_string(st.MinGap == NoGap ? 0 : st.MinGap) + "\r\n";
  }
  const std::string file = dir_ + "Traffic_01.LOG";
  ASSERT_EQ(TrafficLog::WriteLog(file, *model_, Tick), 1);
  EXPECT_EQ(Get(file), expected);
}

// Open on a new file writes the header, and WriteLine appends the text with CRLF. Close returns 1
// even when the log is already closed, and lines written while closed are dropped.
TEST_F(TrafficLogTest, OpenWriteLineCloseWriteTheHeaderOnlyIntoANewFile) {
  const std::string file = dir_ + "Traffic_01.LOG";
  {
    TrafficLog log;
    ASSERT_EQ(log.Open(file), 1);
    EXPECT_TRUE(log.Opened());
    log.WriteLine("row");
    EXPECT_EQ(log.Close(), 1);
    EXPECT_FALSE(log.Opened());
    log.WriteLine("ignored while closed");
    EXPECT_EQ(log.Close(), 1);
  }
  TrafficLog again;
  // Reopening an existing file adds no second header. A TrafficLog that was never opened leaves
  // the file untouched when it is destroyed.
  ASSERT_EQ(again.Open(file), 1);
  again.WriteLine("more");
  // Closed by the destructor.
  { TrafficLog scoped; }
  EXPECT_EQ(again.Close(), 1);
  EXPECT_EQ(Get(file), Header + "row\r\nmore\r\n");
}

TEST_F(TrafficLogTest, FileThatCannotBeOpenedGivesZeroAndTheNextTickTriesAgain) {
  AddSensor(1, "A", 1, Tick);
  Touch("blocker");  // a file where a folder should be
  // A parent path that is a file gives 0, and so does a target path that is a folder. WriteBlock
  // reports the second failure as "Is a directory".
  EXPECT_EQ(TrafficLog::WriteLog(dir_ + "blocker/Traffic_01.LOG", *model_, Tick), 0);
  fs::create_directory(dir_ + "Traffic_01.LOG");  // a folder where the file should be
  EXPECT_EQ(TrafficLog::WriteLog(dir_ + "Traffic_01.LOG", *model_, Tick), 0);
  const LogBlockResult refused = TrafficLog::WriteBlock(dir_ + "Traffic_01.LOG", *model_, Tick);
  EXPECT_FALSE(refused.Written);
  EXPECT_EQ(refused.Reason, "Is a directory");
  EXPECT_EQ(LogBlockFailureText("/x/Traffic_01.LOG", refused.Reason),
            "Unable to write to /x/Traffic_01.LOG: Is a directory. The log block is lost; the "
            "next log tick tries again.");
  TrafficLog log;
  EXPECT_EQ(log.Open(dir_ + "Traffic_01.LOG"), 0);
  EXPECT_FALSE(log.Opened());

  // Once the blocker is gone, the next tick creates the folder and the file.
  fs::remove(dir_ + "blocker");
  EXPECT_EQ(TrafficLog::WriteLog(dir_ + "blocker/Traffic_01.LOG", *model_, Tick), 1);
}

// A full disk, played by a file-size limit in a child: the block that does not fit
// leaves the file as it was, and a new file that cannot take its block is not left
// behind headerless.
TEST_F(TrafficLogTest, FullDiskWritesNothingPartial) {
  // Twenty rows make one block far larger than 100 bytes.
  for (int i = 0; i < 20; ++i) AddSensor(i, "Sensor", 10, Tick);
  const std::string existing = dir_ + "Traffic_01.LOG";
  const std::string fresh = dir_ + "Traffic_02.LOG";
  ASSERT_EQ(TrafficLog::WriteLog(existing, *model_, Tick), 1);
  const std::string before = Get(existing);

  // The size limit is applied only in the child, so the test process itself can still write.
  // Ignoring SIGXFSZ makes a write over the limit fail with an error rather than end the child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t room = before.size() + 100;  // less than one block
    const rlimit limit{room, room};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int a = TrafficLog::WriteLog(existing, *model_, Tick);
    const rlimit tiny{100, 100};  // the header fits, the rows do not
    setrlimit(RLIMIT_FSIZE, &tiny);
    const int b = TrafficLog::WriteLog(fresh, *model_, Tick);
    // The exit status is 0 only if both WriteLog calls returned 0.
    _exit(a * 2 + b);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "both blocks must report failure";
  EXPECT_EQ(Get(existing), before);
  EXPECT_FALSE(fs::exists(fresh));

  ASSERT_EQ(TrafficLog::WriteLog(existing, *model_, Tick), 1);  // room again: next tick works
  // A later block appends the rows without a header: 2 × before − Header.
  EXPECT_EQ(Get(existing).size(), before.size() * 2 - Header.size());
}

}  // namespace
