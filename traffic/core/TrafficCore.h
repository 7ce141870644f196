#pragma once
// Reading processing, expiry and ageing, and the entry/repeater totals: everything that
// changes the traffic model after a line was decoded. Runs on one thread; the window
// only shows what it is told through TrafficView.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "traffic/core/Decoder.h"
#include "traffic/core/NodeTotalsCache.h"
#include "traffic/core/ReceptionRates.h"
#include "traffic/core/SensorStatsCache.h"
#include "traffic/core/SilenceDetector.h"
#include "traffic/core/TrafficView.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"
#include "toolkit/Clock.h"

namespace traffic {

constexpr int32_t ExpiryAgeSec = 1800;    // receptions older than this are dropped
constexpr int ExpiryPeriodMs = 1000;      // tick period up to 100 sensors
constexpr int BusyExpiryPeriodMs = 3000;  // tick period once more sensors are known
constexpr int BusySensorCount = 100;

class TrafficCore : public ReadingSink {
 public:
  TrafficCore(TrafficModel& model, TrafficView& view, const toolkit::Clock& clock);

  // Settings, read once at start-up.
  int32_t DuplicateTimeSec = 9;
  bool DuplicateCRCCheck = true;
  // Weight of the ageing blend; values below 1 act as 1 (RunningAverage then follows the age).
  int32_t Points2Average = 8;
  // Entry-point name a reading must carry to be applied; empty = all.
  std::string EntryFilter;
  // Recompute a sensor's figures by walking its chain, as the reference the kept figures
  // are measured against (benchmarks); off, they are kept as receptions come and go.
  bool WalkStatistics = false;
  // The silence alarm: its rule is a setting; the tick judges, a reading ends a silence.
  SilenceDetector& Silence() { return silence_; }
  const SilenceDetector& Silence() const { return silence_; }

  // What By Entry offers: the names of the entry points held (as a reading last named
  // them) and the open links' descriptions, sorted byte for byte, without duplicates.
  std::vector<std::string> EntryNames(std::span<const std::string> linkDescriptions = {}) const;

  void ApplyReading(const Reading& reading) override;
  void AppendRead(uint8_t e, uint8_t r, uint16_t s, uint16_t crc);
  void UnlinkRead(int32_t i);
  // The sensor's own figures go into its record; those of its receptions through r and
  // through e come back.
  struct PathFigures {
    PathStats Repeater;
    PathStats Entry;
  };
  PathFigures RecomputeSensor(uint16_t s, uint8_t r, uint8_t e);
  // The same figures without storing any: equal to FiguresByWalk at any time.
  SensorFigures Figures(uint16_t s, uint8_t r, uint8_t e);
  // Sensors whose figures had to be counted afresh by a walk (a rule changed, a chain
  // changed behind the core's back): 0 while every change went through the core.
  uint64_t StatsRebuilds() const { return stats_.Rebuilds(); }
  bool IsDuplicate(int32_t a, int32_t b) const;
  DuplicateRule Rule() const { return {DuplicateTimeSec, DuplicateCRCCheck}; }
  // Equal to EntryTotalsByWalk / RepeaterTotalsByWalk at the clock's now, kept up to
  // date as readings come and go instead of walking the last 10 minutes each time.
  NodeTotals EntryTotals(uint8_t e);
  NodeTotals RepeaterTotals(uint8_t r);
  // Times the totals had to be rebuilt by a walk (after Clear All, a clock set back, ...).
  uint64_t TotalsRebuilds() const { return entryTotals_.Rebuilds() + repeaterTotals_.Rebuilds(); }
  // Recomputes the sensor, the totals of r and e and the age, then has the view show them.
  void ShowSensor(uint16_t s, uint8_t r, uint8_t e);
  // One expiry timer tick: drop receptions older than 1800 s, then age every sensor and
  // judge which have gone silent.
  void ExpiryTick();
  // Clear All: empty the tables; the window empties its own views.
  void ClearAll();

  TrafficModel& Model() { return model_; }
  // Receptions per minute of each entry point and repeater over the last hour.
  const ReceptionRates& Rates() const { return rates_; }

 private:
  // Index of a record found or just added (then `added` is set); nullopt when full.
  std::optional<uint8_t> FindOrAddEntry(uint8_t id, bool& added);
  std::optional<uint8_t> FindOrAddRepeater(char letter, bool& added);
  std::optional<uint16_t> FindOrAddSensor(const Reading& reading, bool& added);
  void NoteEntryName(uint8_t e, std::string_view name);
  void StoreEntrySlot(SensorRecord& s, uint16_t sensor, uint8_t e, toolkit::DateTime t);
  void StoreRepeaterSlot(SensorRecord& s, uint16_t sensor, uint8_t r, toolkit::DateTime t);
  void PrefetchSensor(uint16_t s) const;
  void PrefetchLeaving(uint32_t i) const;
  void ExpireOldReads(toolkit::DateTime now);
  void AgeSensors(toolkit::DateTime now);
  float AgedRunAvg(const SensorStats& stats, int32_t age) const;
  void ReportSilence(const SilenceChange& change);

  TrafficModel& model_;
  TrafficView& view_;
  const toolkit::Clock& clock_;
  std::array<std::string, MaxEntries> entryNames_;  // whole names, as stored
  std::string firstEntryName_;
  bool byEntryOffered_ = false;
  NodeTotalsCache entryTotals_{model_, ChainKind::Entry};
  NodeTotalsCache repeaterTotals_{model_, ChainKind::Repeater};
  SensorStatsCache stats_{model_};
  ReceptionRates rates_;
  SilenceDetector silence_;
  std::vector<SilenceChange> silenced_;  // found by one ageing pass, reported after it
};

}  // namespace traffic
