#pragma once
// Reading processing, expiry and ageing, and the entry/repeater totals: everything that
// changes the traffic model after a line was decoded. Runs on one thread; the window
// only shows what it is told through TTrafficView.
#include <cstdint>
#include <string>
#include <vector>

#include "Decoder.h"
#include "NodeTotals.h"
#include "TrafficView.h"
#include "glbTraf.h"
#include "toolkit/DateTime.h"
#include "toolkit/Clock.h"

constexpr int32_t ExpiryAgeSec = 1800;      // receptions older than this are dropped
constexpr int GapRingSize = 8;              // AvgGap is the mean of the last 8 gaps
constexpr int ExpiryPeriodMs = 1000;        // tick period up to 100 sensors
constexpr int BusyExpiryPeriodMs = 3000;    // tick period once more sensors are known
constexpr int BusySensorCount = 100;

void ResetStats(TSensorStats& stats);
// 0 when n < 1, else the mean of the first n gaps.
float MeanGap(const uint16_t* gaps, int n);

class TTrafficCore : public TReadingSink {
 public:
  TTrafficCore(TTrafficModel& model, TTrafficView& view, const toolkit::Clock& clock);

  // Settings, read once at start-up.
  int32_t DuplicateTimeSec = 9;
  bool DuplicateCRCCheck = true;
  // Weight of the ageing blend; values below 1 act as 1 (RunAvg then follows the age).
  int32_t Points2Average = 8;
  // Entry-point name a reading must carry to be applied; empty = all.
  std::string EntryFilter;

  // Entry-point names seen so far, sorted byte for byte, without duplicates.
  const std::vector<std::string>& EntryNames() const { return entryNames_; }

  void ApplyReading(const TReading& reading) override;
  void AppendRead(uint8_t e, uint8_t r, uint16_t s, uint16_t crc);
  void UnlinkRead(int32_t i);
  void RecomputeSensor(uint16_t s, uint8_t r, uint8_t e, TLinkStats& repStats,
                       TLinkStats& entryStats);
  bool IsDuplicate(int32_t a, int32_t b) const;
  // Equal to EntryTotalsByWalk / RepeaterTotalsByWalk at the clock's now, kept up to
  // date as readings come and go instead of walking the last 10 minutes each time.
  TNodeTotals EntryTotals(uint8_t e);
  TNodeTotals RepeaterTotals(uint8_t r);
  // Times the totals had to be rebuilt by a walk (after Clear All, a clock set back, ...).
  uint64_t TotalsRebuilds() const { return entryTotals_.Rebuilds() + repeaterTotals_.Rebuilds(); }
  // Recomputes the sensor, the totals of r and e and the age, then has the view show them.
  void ShowSensor(uint16_t s, uint8_t r, uint8_t e);
  // One expiry timer tick: drop receptions older than 1800 s, then age every sensor.
  void ExpiryTick();
  // Clear All: empty the tables; the window empties its own views.
  void ClearAll();

  TTrafficModel& Model() { return model_; }

 private:
  bool FindOrAddEntry(uint8_t id, uint8_t& index, bool& added);
  bool FindOrAddRepeater(char letter, uint8_t& index, bool& added);
  bool FindOrAddSensor(const TReading& reading, uint16_t& index, bool& added);
  void NoteEntryName(const std::string& name);
  void StoreEntrySlot(TSensorRec& s, uint16_t sensor, uint8_t e, toolkit::DateTime t);
  void StoreRepeaterSlot(TSensorRec& s, uint16_t sensor, uint8_t r, toolkit::DateTime t);
  void ExpireOldReads(toolkit::DateTime now);
  void AgeSensors(toolkit::DateTime now);
  float AgedRunAvg(const TSensorStats& stats, int32_t age) const;

  TTrafficModel& model_;
  TTrafficView& view_;
  const toolkit::Clock& clock_;
  std::vector<std::string> entryNames_;
  TNodeTotalsCache entryTotals_{model_, TChainKind::Entry};
  TNodeTotalsCache repeaterTotals_{model_, TChainKind::Repeater};
};
