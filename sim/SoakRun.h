#pragma once
// One soak run: the plan's lines go through the decoder into the traffic core on a
// manual clock, with the expiry and log timers the program would run beside them;
// the independent recount follows every accepted reading, and the two are compared
// after every reading, at every expiry tick and, in full, at every log tick, where the
// log block the core writes is compared row by row and the memory is sampled.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "StatsRecount.h"
#include "sim/SoakCheck.h"
#include "sim/SoakPlan.h"
#include "toolkit/Clock.h"
#include "traffic/core/TrafficCore.h"
#include "traffic/core/TrafficModel.h"

namespace sim {

struct SoakSettings {
  int32_t DuplicateTimeSec = 9;
  bool DuplicateCrcCheck = true;
  int32_t Points2Average = 8;
  int LogRateSec = 60;
  int TotalsEvery = 50;    // readings between checks of the totals shown with a reading
  bool KeepGoing = false;  // count every mismatch instead of stopping at the first
  std::string LogFolder;   // where the log blocks are written; "" = the system's temp folder
};

struct SoakFigures {
  uint64_t Lines = 0, Accepted = 0, CheckFailed = 0;
  uint64_t Overwritten = 0, Expired = 0, EntrySlotsMissed = 0, RepeaterSlotsMissed = 0;
  uint64_t ClearAlls = 0, ClockSetBacks = 0, ExpiryTicks = 0, LogTicks = 0;
  uint64_t ReadingChecks = 0, TotalsChecks = 0, SensorChecks = 0, NodeChecks = 0, LogRows = 0;
  uint64_t Mismatches = 0;
  std::string FirstMismatch;
  uint64_t ResidentMin = 0, ResidentMax = 0, ResidentWarmPeak = 0, ResidentLatePeak = 0;
  uint64_t HeapWarmPeak = 0, HeapLatePeak = 0;
  bool MemoryFlat = true;
  uint64_t TotalsRebuilds = 0;  // the core's own figure: totals counted afresh by a walk
  double WallSeconds = 0;
};

class SoakView;

class SoakRun {
 public:
  SoakRun(const SoakOptions& options, const SoakSettings& settings);
  ~SoakRun();

  // Plays the whole plan; true when the core and the recount agreed throughout and the
  // memory stayed flat.
  bool Run();
  const SoakFigures& Figures() const { return figures_; }
  int64_t EndMs() const { return plan_.EndMs(); }

 private:
  void SetClock(int64_t ms);
  void TicksUpTo(int64_t ms);
  void Handle(const SoakEvent& event);
  void Line(const SoakEvent& event);
  void ExpiryTick(int64_t ms);
  void LogTick(int64_t ms);
  void CheckLogBlock();
  void SampleMemory(int64_t ms);
  void ClearAll();
  void Fail(const std::string& what);
  bool Stopped() const { return figures_.Mismatches > 0 && !settings_.KeepGoing; }

  SoakOptions options_;
  SoakSettings settings_;
  SoakPlan plan_;
  std::unique_ptr<traffic::TrafficModel> model_;
  std::unique_ptr<SoakView> view_;
  toolkit::ManualClock clock_;
  std::unique_ptr<traffic::TrafficCore> core_;
  StatsRecount recount_;
  SoakCheck check_;
  std::string logFile_;
  toolkit::DateTime start_;
  int64_t nowMs_ = 0;
  int64_t backMs_ = 0;  // how far the clock was set back in all
  int64_t nextExpiryMs_ = 0, nextLogMs_ = 0;
  int expiryPeriodMs_ = 0;
  int64_t warmUpMs_ = 0;
  std::unordered_map<int64_t, int> planSensor_;     // serial number -> the plan's sensor
  std::unordered_map<int64_t, std::string> names_;  // the name each sensor should show
  SoakFigures figures_;
};

}  // namespace sim
