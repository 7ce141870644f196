// Replaying a capture: records at their times, the expiry and log ticks between them
// as live timers would have given them, pacing, times going backwards, bad records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"
#include "traffic/core/CaptureReader.h"
#include "traffic/core/Replayer.h"

using namespace traffic;

namespace fs = std::filesystem;

namespace {

// Times at 10:mm:ss.ms on the day Open writes into each record, so they compare directly with the
// record times.
toolkit::DateTime At(int minute, int second, int ms = 0) {
  return toolkit::EncodeDateTime(2026, 6, 14, 10, minute, second, ms);
}

std::string TimeText(toolkit::DateTime t) { return toolkit::FormatDateTime("nn:ss.zzz", t); }

// Writes down every step with the clock's time.
class Trace : public ReplayTarget {
 public:
  explicit Trace(const toolkit::Clock& clock) : clock_(clock) {}
  // Each step is stamped with the clock time at the moment of the callback. OnLine lets a test act
  // on the replayer from inside a record, as when the expiry period changes.
  void ReplayLine(const CaptureRecord& record) override {
    Steps.push_back(TimeText(clock_.Now()) + " " + record.Line);
    if (OnLine) OnLine(record);
  }
  void ReplayExpiryTick() override { Steps.push_back(TimeText(clock_.Now()) + " expiry"); }
  void ReplayLogTick() override { Steps.push_back(TimeText(clock_.Now()) + " log"); }
  // A non-null problem adds nothing, so an expected "skip line N" also shows that a reason was
  // given.
  void SkipRecord(int64_t lineNumber, const char* problem) override {
    Steps.push_back("skip line " + std::to_string(lineNumber) + (problem ? "" : " without reason"));
  }
  // Returns the steps so far and empties the list, so each check sees only what happened since the
  // previous Take.
  std::vector<std::string> Take() { return std::exchange(Steps, {}); }

  std::vector<std::string> Steps;
  std::function<void(const CaptureRecord&)> OnLine;

 private:
  const toolkit::Clock& clock_;
};

class ReplayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place and creates the directory. A null result stops the test
    // before Open writes there.
    char pattern[] = "/tmp/replay_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Records "hh:mm:ss.mmm" (on 2026-06-14) with their line text.
  void Open(const std::vector<std::pair<std::string, std::string>>& records, int expiryMs, int logSec) {
    std::ofstream out(dir_ + "c.cap", std::ios::binary);
    out << "# Traffic capture 1\n";
    for (const auto& [time, line] : records) {
      if (time.empty()) {
        out << line << "\n";  // a line as it stands
        continue;
      }
      // A record holds the date, the time and three tab-separated fields, the last of which is the
      // line text that the trace prints.
      out << "2026-06-14 " << time << "\t254\tLocal\t" << line << "\n";
    }
    out.close();
    reader_ = std::make_unique<CaptureReader>(dir_ + "c.cap");
    replayer_ = std::make_unique<Replayer>(*reader_, clock_, trace_, expiryMs, logSec);
  }

  std::string dir_;
  // Members are built in declaration order: the replay clock wraps own_ and the trace reads the
  // replay clock, so each must come after what it refers to.
  toolkit::ManualClock own_{At(0, 0)};
  ReplayClock clock_{own_};
  Trace trace_{clock_};
  std::unique_ptr<CaptureReader> reader_;
  std::unique_ptr<Replayer> replayer_;
};

constexpr std::size_t All = std::numeric_limits<std::size_t>::max();

TEST_F(ReplayerTest, TicksFallBetweenRecordsAtTheirTimesFromTheFirstRecordOn) {
  // With expiry every 1000 ms and log every 2 s from the first record at 0.500, expiry ticks come
  // at 1.5, 2.5, 3.5 and 4.5 and log ticks at 2.5 and 4.5, with the expiry tick first when both
  // fall together.
  Open({{"10:00:00.500", "a"}, {"10:00:02.000", "b"}, {"10:00:04.700", "c"}}, 1000, 2);
  EXPECT_FALSE(replayer_->PlayRecords(All));
  EXPECT_EQ(trace_.Take(), (std::vector<std::string>{"00:00.500 a", "00:01.500 expiry", "00:02.000 b",
                                                     "00:02.500 expiry", "00:02.500 log", "00:03.500 expiry",
                                                     "00:04.500 expiry", "00:04.500 log", "00:04.700 c"}));
  EXPECT_TRUE(replayer_->Ended());
  EXPECT_EQ(replayer_->RecordsPlayed(), 3u);
  EXPECT_TRUE(clock_.Following());
  EXPECT_EQ(clock_.Now(), At(0, 4, 700));  // the end: the clock stays at the last record
}

TEST_F(ReplayerTest, PacedPlayMovesTheClockOnBetweenRecords) {
  Open({{"10:00:00.000", "a"}, {"10:00:10.000", "b"}}, 3000, 0);
  // PlayUntil returns true while records remain and false once the capture has ended. The clock
  // reaches the target only when no record comes first, so the last call stops at 0:10, not 5:00.
  EXPECT_TRUE(replayer_->PlayUntil(At(0, 0), All));
  EXPECT_EQ(trace_.Take(), std::vector<std::string>{"00:00.000 a"});
  EXPECT_TRUE(replayer_->PlayUntil(At(0, 7), All));
  EXPECT_EQ(trace_.Take(), (std::vector<std::string>{"00:03.000 expiry", "00:06.000 expiry"}));
  EXPECT_EQ(clock_.Now(), At(0, 7));
  EXPECT_EQ(replayer_->NextRecordTime(), At(0, 10));
  EXPECT_FALSE(replayer_->PlayUntil(At(5, 0), All));
  EXPECT_EQ(trace_.Take(), (std::vector<std::string>{"00:09.000 expiry", "00:10.000 b"}));
  EXPECT_EQ(clock_.Now(), At(0, 10));
}

TEST_F(ReplayerTest, AtMostTheGivenRecordsPerCall) {
  Open({{"10:00:00.000", "a"}, {"10:00:00.000", "b"}, {"10:00:00.000", "c"}}, 1000, 0);
  EXPECT_TRUE(replayer_->PlayRecords(2));
  EXPECT_EQ(trace_.Take().size(), 2u);
  EXPECT_TRUE(replayer_->PlayUntil(At(0, 5), 0));  // the record due first: the clock waits
  EXPECT_EQ(clock_.Now(), At(0, 0));
  EXPECT_FALSE(replayer_->PlayRecords(2));
  EXPECT_EQ(trace_.Take(), std::vector<std::string>{"00:00.000 c"});
}

TEST_F(ReplayerTest, TimesGoingBackwardsArePlayedAsTheyStandAndTicksKeepTheirDistance) {
  // The expiry tick due at 7.0, 0.8 s after b, is carried over the set-back: it comes 0.8 s after
  // the record at 1.000, at 1.800.
  Open({{"10:00:05.000", "a"}, {"10:00:06.200", "b"}, {"10:00:01.000", "set back"}, {"10:00:02.000", "c"}}, 1000, 0);
  EXPECT_FALSE(replayer_->PlayRecords(All));
  EXPECT_EQ(trace_.Take(), (std::vector<std::string>{"00:05.000 a", "00:06.000 expiry", "00:06.200 b",
                                                     "00:01.000 set back", "00:01.800 expiry", "00:02.000 c"}));
}

TEST_F(ReplayerTest, PacingGoesOnFromAClockSetBack) {
  Open({{"10:00:05.000", "a"}, {"10:00:01.000", "set back"}, {"10:00:03.500", "b"}}, 60000, 0);
  // The set-back record is due at once; what is left of the stretch counts from it.
  EXPECT_TRUE(replayer_->PlayUntil(At(0, 6), All));
  EXPECT_EQ(trace_.Take(), (std::vector<std::string>{"00:05.000 a", "00:01.000 set back"}));
  // After a at 5.000, one second of the stretch to 0:06 was left. Counted from the set-back record
  // at 1.000, it ends at 2.000.
  EXPECT_EQ(clock_.Now(), At(0, 2));
  // A pacer asks for its next stretch from the position reached.
  EXPECT_TRUE(replayer_->PlayUntil(replayer_->Position() + 1.0 / toolkit::SecondsPerDay, All));
  EXPECT_TRUE(trace_.Take().empty());
  EXPECT_EQ(TimeText(clock_.Now()), "00:03.000");
}

TEST_F(ReplayerTest, ANewExpiryPeriodCountsFromTheRecordThatChangedIt) {
  Open({{"10:00:00.000", "a"}, {"10:00:01.500", "more sensors"}, {"10:00:06.000", "b"}}, 1000, 0);
  // Set from inside that record, the new period counts from 1.5, so the next tick comes at 4.5
  // rather than at 4.0, and none falls before b at 6.0.
  trace_.OnLine = [this](const CaptureRecord& r) {
    if (r.Line == "more sensors") replayer_->SetExpiryPeriod(3000);
  };
  replayer_->PlayRecords(All);
  EXPECT_EQ(trace_.Take(), (std::vector<std::string>{"00:00.000 a", "00:01.000 expiry", "00:01.500 more sensors",
                                                     "00:04.500 expiry", "00:06.000 b"}));
}

TEST_F(ReplayerTest, MalformedRecordsAreSkippedWithTheirLineNumbers) {
  Open({{"10:00:00.000", "a"}, {"", "not a record"}, {"", "# comment"}, {"10:00:00.000", "b"}}, 1000, 0);
  replayer_->PlayRecords(All);
  EXPECT_EQ(trace_.Take(), (std::vector<std::string>{"00:00.000 a", "skip line 3", "00:00.000 b"}));
}

TEST_F(ReplayerTest, AnEmptyCaptureEndsAtOnceWithoutTicks) {
  Open({}, 1000, 1);
  // With only the header, the replay ends on the first call without a tick, and neither Started
  // nor the clock's Following turns true.
  EXPECT_FALSE(replayer_->PlayUntil(At(10, 0), All));
  EXPECT_TRUE(trace_.Take().empty());
  EXPECT_FALSE(replayer_->Started());
  EXPECT_FALSE(clock_.Following());
}

}  // namespace
