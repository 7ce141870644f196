/*
 * Plays the plan's events in time order through the decoder into the core, and before each event
 * first runs the expiry and log ticks that fall due up to its moment. The manual clock is set
 * before every step, so the core and the recount always read the same moment. Plan time only
 * rises, while backMs_ lets the clock the core reads jump back. After each accepted line the same
 * reading goes to the recount and the check compares what was shown. Each disagreement goes
 * through Fail, which makes Stopped true unless KeepGoing is set, so every loop ends early.
 */
#include "sim/SoakRun.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SilentTrafficView.h"
#include "sim/ProcessMemory.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/TrafficLog.h"

namespace sim {

namespace {
constexpr int64_t MsPerHour = 3600 * 1000;
// The warm-up is half the run when that is shorter: a 1 h run warms up for 30 min, a 6 h run for 2
// h.
constexpr int64_t LongestWarmUpMs = 2 * MsPerHour;
constexpr double MsPerDay = 86400000.0;
// 4u << 20 is 4 MiB; a late peak may exceed the warm-up peak by this much before memory counts as
// grown.
constexpr uint64_t ResidentSlack = 4u << 20;  // allocator noise after warm-up
constexpr uint64_t HeapSlack = 4u << 20;
// Fail prints at most this many mismatch lines, but it counts all of them.
constexpr int MismatchesPrinted = 2000000;

// Hours are not wrapped at 24: 3723004 ms gives 01:02:03.004.
std::string SimTime(int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / MsPerHour),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return buf;
}
}  // namespace

// The window as the soak needs it: the last sensor shown, the expiry period asked for,
// and the messages about slots that ran out.
class SoakView : public SilentTrafficView {
 public:
  // Line compares Shows before and after decoding to learn whether the line reached the window at
  // all.
  void ShowSensor(const traffic::SensorShow& show) override {
    LastShow = show;
    ++Shows;
  }
  // Handle reads this after each event and restarts the expiry timer when it has changed.
  void SetExpiryPeriod(int milliseconds) override { ExpiryPeriodMs = milliseconds; }
  // Only these two endings are counted and every other log line is ignored; Run compares the
  // counts with the recount's missed slots.
  void AddLogLine(const std::string& msg) override {
    if (msg.ends_with(" out of Entry space"))
      ++EntrySpace;
    else if (msg.ends_with(" out of Repeat space"))
      ++RepeatSpace;
  }

  traffic::SensorShow LastShow{};
  uint64_t Shows = 0;
  // Starts at the core's default, so the constructor can take a timer period before the core asks
  // for another.
  int ExpiryPeriodMs = traffic::ExpiryPeriodMs;
  uint64_t EntrySpace = 0, RepeatSpace = 0;
};

// Members are built in the header's order, so model_, view_ and clock_ exist before core_ takes
// them, and start_ is set before SetClock(0) in the body reads it.
SoakRun::SoakRun(const SoakOptions& options, const SoakSettings& settings)
    : options_(options),
      settings_(settings),
      plan_(options),
      model_(traffic::TrafficModel::Create()),
      view_(std::make_unique<SoakView>()),
      core_(std::make_unique<traffic::TrafficCore>(*model_, *view_, clock_)),
      recount_({settings.DuplicateTimeSec, settings.DuplicateCrcCheck, settings.Points2Average}),
      check_(*model_, *core_, recount_),
      // Noon of New Year's Eve: the dates of the log rows roll over into a new year.
      start_(toolkit::EncodeDateTime(2026, 12, 31, 12, 0, 0)) {
  // The core gets the same duplicate and averaging settings the recount was built with, so both
  // judge duplicates and averages alike.
  core_->DuplicateTimeSec = settings.DuplicateTimeSec;
  core_->DuplicateCRCCheck = settings.DuplicateCrcCheck;
  core_->Points2Average = settings.Points2Average;
  const std::string folder =
      settings.LogFolder.empty() ? std::filesystem::temp_directory_path().string() : settings.LogFolder;
  // The process id keeps runs in the same folder apart; the destructor removes the file.
  logFile_ = folder + "/TrafficSoak_" + std::to_string(getpid()) + ".LOG";
  // CheckLogBlock uses this map to find the plan's kind name from a serial the recount holds.
  for (std::size_t i = 0; i < plan_.Sensors().size(); ++i)
    planSensor_[plan_.Sensors()[i].SerialNumber] = static_cast<int>(i);
  // The first expiry tick comes one period after the start, and the first log tick one log rate
  // after it: 60 s gives 60000 ms.
  expiryPeriodMs_ = view_->ExpiryPeriodMs;
  nextExpiryMs_ = expiryPeriodMs_;
  nextLogMs_ = settings.LogRateSec * 1000LL;
  warmUpMs_ = std::min(plan_.EndMs() / 2, LongestWarmUpMs);
  SetClock(0);
}

SoakRun::~SoakRun() { std::remove(logFile_.c_str()); }

bool SoakRun::Run() {
  const auto wallStart = std::chrono::steady_clock::now();
  SoakEvent event;
  while (!Stopped()) {
    const bool more = plan_.Next(event);
    // With no event left, ticks still run up to the end of the run; a tick falling exactly on
    // EndMs is left out by TicksUpTo.
    TicksUpTo(more ? event.AtMs : plan_.EndMs());
    if (!more || Stopped()) break;
    Handle(event);
  }
  figures_.EntrySlotsMissed = recount_.EntrySlotsMissed();
  figures_.RepeaterSlotsMissed = recount_.RepeaterSlotsMissed();
  figures_.TotalsRebuilds = core_->TotalsRebuilds();
  figures_.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // The core's slot messages are compared with the recount only once, at the end, so any
  // difference adds a single mismatch.
  if (view_->EntrySpace != recount_.EntrySlotsMissed() || view_->RepeatSpace != recount_.RepeaterSlotsMissed())
    Fail("slot messages: core told " + std::to_string(view_->EntrySpace) + " entry and " +
         std::to_string(view_->RepeatSpace) + " repeater slots missing, recount " +
         std::to_string(recount_.EntrySlotsMissed()) + " and " + std::to_string(recount_.RepeaterSlotsMissed()));
  return figures_.Mismatches == 0 && figures_.MemoryFlat;
}

// The clock the core reads: the plan's time less what the clock was set back by.
void SoakRun::SetClock(int64_t ms) {
  nowMs_ = ms;
  // DateTime counts days, so the offset is divided by MsPerDay: 90 min in with 30 min set back
  // gives start_ plus 3600000/86400000, one hour past noon.
  clock_.Set(start_ + static_cast<double>(ms - backMs_) / MsPerDay);
}

// The timers that fall due before (or at) the next event, in time order; the expiry
// tick first when both fall on the same moment.
void SoakRun::TicksUpTo(int64_t ms) {
  // Each pass runs whichever timer is due first and moves only that one on. With a 1000 ms expiry
  // period and a 60 s log rate, TicksUpTo(60000) runs 60 expiry ticks and then the log tick at
  // 60000.
  while (!Stopped() && std::min(nextExpiryMs_, nextLogMs_) <= ms &&
         std::min(nextExpiryMs_, nextLogMs_) < plan_.EndMs()) {
    if (nextExpiryMs_ <= nextLogMs_) {
      ExpiryTick(nextExpiryMs_);
      nextExpiryMs_ += expiryPeriodMs_;
    } else {
      LogTick(nextLogMs_);
      nextLogMs_ += settings_.LogRateSec * 1000LL;
    }
  }
}

void SoakRun::Handle(const SoakEvent& event) {
  // Set before handling, so the decoder and the recount both read the event's moment.
  SetClock(event.AtMs);
  switch (event.What) {
    case SoakEvent::Kind::Line: Line(event); break;
    case SoakEvent::Kind::ClearAll: ClearAll(); break;
    case SoakEvent::Kind::SetClockBack:
      // Only the clock the core reads goes back; nowMs_ keeps plan time, so the timers carry on
      // unchanged.
      backMs_ += event.BackMs;
      ++figures_.ClockSetBacks;
      SetClock(event.AtMs);
      break;
  }
  // Like a window timer given a new interval, the expiry timer starts its period afresh.
  if (view_->ExpiryPeriodMs != expiryPeriodMs_) {
    expiryPeriodMs_ = view_->ExpiryPeriodMs;
    // The new period is counted from now, not from the tick already planned.
    nextExpiryMs_ = nowMs_ + expiryPeriodMs_;
  }
}

void SoakRun::Line(const SoakEvent& event) {
  ++figures_.Lines;
  // Every line is given the first link as its origin; the recount is told the entry and repeater
  // from the event's own fields.
  const traffic::LineOrigin origin{SoakPlan::LinkEntry, SoakPlan::LinkName};
  const uint64_t showsBefore = view_->Shows;
  const traffic::DecodeResult result = traffic::DecodeLine(event.Text, origin, *core_);
  const traffic::DecodeResult expected =
      event.ValidCheck ? traffic::DecodeResult::Accepted : traffic::DecodeResult::CheckFailed;
  // The decoder's verdict must match whether the plan made the check hold; a line that fails its
  // check changes nothing else.
  if (result != expected) {
    Fail("line '" + event.Text + "' decoded as " + std::to_string(static_cast<int>(result)));
    return;
  }
  if (!event.ValidCheck) {
    ++figures_.CheckFailed;
    return;
  }
  ++figures_.Accepted;
  const int64_t serial = plan_.Sensors()[event.Sensor].SerialNumber;
  const toolkit::DateTime now = clock_.Now();
  // Counted before Apply changes HeldCount: a full ring means this reading displaces the oldest.
  if (recount_.HeldCount() == StatsRecount::RingSize) ++figures_.Overwritten;
  if (!recount_.Apply({serial, event.Entry, event.Repeater, event.Crc}, now)) {
    Fail("the recount refuses " + SensorLabel(-1, serial) + ": a table is full");
    return;
  }
  // Only accepted lines that carry a name update names_, so a log row expects the last name heard
  // since the last Clear All.
  if (!event.SensorName.empty()) names_[serial] = event.SensorName;
  if (view_->Shows == showsBefore) {
    Fail(SensorLabel(recount_.FindSensor(serial), serial) + ": applied but never shown");
    return;
  }
  const int s = recount_.FindSensor(serial);
  // 255 and '\0' mean none and map to the core's NoEntry and NoRepeater; otherwise the shown slot
  // must equal the recount's index.
  const int e = event.Entry == 255 ? traffic::NoEntry : recount_.FindEntry(event.Entry);
  const int r = event.Repeater == '\0' ? traffic::NoRepeater : recount_.FindRepeater(event.Repeater);
  const traffic::SensorShow& show = view_->LastShow;
  if (show.Entry != e || show.Repeater != r) {
    Fail(SensorLabel(s, serial) + ": shown through entry " + std::to_string(show.Entry) + " and repeater " +
         std::to_string(show.Repeater) + ", recount " + std::to_string(e) + " and " + std::to_string(r));
    return;
  }
  // With TotalsEvery 50 the 50th, 100th and so on accepted reading also checks totals; values
  // below 1 act as 1, which means every reading.
  const bool withTotals = figures_.Accepted % static_cast<uint64_t>(std::max(1, settings_.TotalsEvery)) == 0;
  ++figures_.ReadingChecks;
  figures_.TotalsChecks += withTotals;
  if (std::string d = check_.Reading(s, show, now, withTotals); !d.empty()) Fail(d);
}

void SoakRun::ExpiryTick(int64_t ms) {
  SetClock(ms);
  ++figures_.ExpiryTicks;
  // Both sides expire at the same clock; the fall in HeldCount is how many readings this tick
  // expired.
  const uint32_t held = recount_.HeldCount();
  core_->ExpiryTick();
  recount_.ExpiryTick(clock_.Now());
  figures_.Expired += held - recount_.HeldCount();
  if (std::string d = check_.Held(); !d.empty()) Fail(d);
}

void SoakRun::LogTick(int64_t ms) {
  SetClock(ms);
  ++figures_.LogTicks;
  CheckLogBlock();
  // A log block that fails and stops the run skips the full comparison and the memory sample; with
  // KeepGoing they still run.
  if (Stopped()) return;
  figures_.SensorChecks += static_cast<uint64_t>(recount_.SensorCount());
  figures_.NodeChecks += static_cast<uint64_t>(recount_.EntryCount() + recount_.RepeaterCount());
  if (std::string d = check_.Everything(clock_.Now()); !d.empty()) Fail(d);
  SampleMemory(ms);
}

// The block goes into a new file each time: the header comes first, then the rows.
void SoakRun::CheckLogBlock() {
  std::remove(logFile_.c_str());
  const toolkit::DateTime tick = clock_.Now();
  if (traffic::TrafficLog::WriteLog(logFile_, *model_, tick) != 1) {
    Fail("the log block could not be written to " + logFile_);
    return;
  }
  std::ifstream in(logFile_, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<RowFacts> facts;
  facts.reserve(static_cast<std::size_t>(recount_.SensorCount()));
  // One RowFacts per recount sensor, in recount order; planSensor_.at throws std::out_of_range for
  // a serial the plan never made.
  for (int s = 0; s < recount_.SensorCount(); ++s) {
    const int64_t serial = recount_.SensorSerial(s);
    const auto name = names_.find(serial);
    facts.push_back({name == names_.end() ? "" : name->second, plan_.Sensors()[planSensor_.at(serial)].KindName});
  }
  figures_.LogRows += static_cast<uint64_t>(recount_.SensorCount());
  if (std::string d = check_.LogBlock(written, tick, facts); !d.empty()) Fail(d);
}

// Peak before the end of the warm-up and peak after it: the latter may not exceed the
// former by more than the allocator's noise.
void SoakRun::SampleMemory(int64_t ms) {
  const uint64_t resident = ResidentBytes();
  const uint64_t heap = HeapBytesInUse();
  // Zero means no sample yet, so the first sample sets the minimum.
  figures_.ResidentMin = figures_.ResidentMin == 0 ? resident : std::min(figures_.ResidentMin, resident);
  figures_.ResidentMax = std::max(figures_.ResidentMax, resident);
  if (ms <= warmUpMs_) {
    figures_.ResidentWarmPeak = std::max(figures_.ResidentWarmPeak, resident);
    figures_.HeapWarmPeak = std::max(figures_.HeapWarmPeak, heap);
    return;
  }
  figures_.ResidentLatePeak = std::max(figures_.ResidentLatePeak, resident);
  figures_.HeapLatePeak = std::max(figures_.HeapLatePeak, heap);
  // Resident size is judged only when ResidentIsMeaningful, while heap is always judged: a warm
  // peak of 100 MiB allows a late one of 104 MiB, and 105 MiB fails.
  const bool residentGrew =
      ResidentIsMeaningful() && figures_.ResidentLatePeak > figures_.ResidentWarmPeak + ResidentSlack;
  const bool heapGrew = figures_.HeapLatePeak > figures_.HeapWarmPeak + HeapSlack;
  // Only the first growth is printed; MemoryFlat never turns back to true.
  if (figures_.MemoryFlat && (residentGrew || heapGrew)) {
    figures_.MemoryFlat = false;
    std::fprintf(stderr, "at %s: memory grew after warm-up (resident %.1f MB, heap %.1f MB in use)\n",
                 SimTime(ms).c_str(), resident / 1048576.0, heap / 1048576.0);
  }
}

void SoakRun::ClearAll() {
  ++figures_.ClearAlls;
  // Core, recount and names are cleared together, so both sides start the next readings from
  // empty.
  core_->ClearAll();
  recount_.Clear();
  names_.clear();
}

void SoakRun::Fail(const std::string& what) {
  ++figures_.Mismatches;
  const std::string line = "at " + SimTime(nowMs_) + " after " + std::to_string(figures_.Lines) + " lines: " + what;
  // The first mismatch is kept whole for the summary.
  if (figures_.FirstMismatch.empty()) figures_.FirstMismatch = line;
  if (figures_.Mismatches <= MismatchesPrinted) std::fprintf(stderr, "mismatch %s\n", line.c_str());
}

}  // namespace sim
