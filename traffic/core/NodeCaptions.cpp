/*
 * Builds the caption texts of the device tree from totals and statistics records. The totals
 * captions show the newest reception time, or "(none)" when there is none, and three counts. The
 * statistics captions show each gap only once the readings can hold one. The fixed node texts are
 * shared constants.
 */
#include "traffic/core/NodeCaptions.h"

#include "toolkit/Text.h"
#include "toolkit/DateTime.h"

namespace traffic {

const char* const EntryRootCaption = "Entry Points";
const char* const RepeaterRootCaption = "Repeaters";
const char* const SensorRootCaption = "Sensors";
const char* const StatisticsCaption = "Statistics";
const char* const SensorEntryCaption = "Entry";
const char* const SensorRepeatCaption = "Repeat";

namespace {
// Kept as spelled, since captions built elsewhere may have to match this exact text.
const char* const LastActivityLabel = "Last Activitiy: ";  // the program's own spelling
const char* const Last5Label = "Last 5 min. Count: ";
const char* const Last10Label = "Last 10 min. Count: ";
const char* const TotalLabel = "Total Count: ";
const char* const NoneText = "(none)";
const char* const UndefinedText = "(undefined)";
const char* const TotalsTimePattern = "mm/dd hh:nn:ss";
constexpr int32_t MinReadingsForGap = 2;  // a gap needs two non-duplicate receptions
}  // namespace

FourCaptions InitialTotalsCaptions() {
  return {std::string(LastActivityLabel) + NoneText, std::string(Last5Label) + "0", std::string(Last10Label) + "0",
          std::string(TotalLabel) + "0"};
}

FourCaptions InitialStatsCaptions() { return {"Count", "Duplicates", "Max Gap", "Min Gap"}; }

FourCaptions TotalsCaptions(const NodeTotals& totals) {
  // NeverTime marks a node with no reception yet, which is shown as "(none)" rather than as a
  // formatted time.
  const std::string last = totals.LastTime == toolkit::NeverTime
                               ? std::string(NoneText)
                               : toolkit::FormatDateTime(TotalsTimePattern, totals.LastTime);
  return {LastActivityLabel + last, Last5Label + std::to_string(totals.Last5Count),
          Last10Label + std::to_string(totals.Last10Count), TotalLabel + std::to_string(totals.TotalCount)};
}

FourCaptions StatsCaptions(const SensorStats& stats) {
  // 64-bit: Count - Duplicates of arbitrary 32-bit fields must not overflow.
  const bool hasGap = int64_t{stats.Count} - stats.Duplicates >= MinReadingsForGap;
  const std::string maxGap = hasGap ? std::to_string(stats.MaxGap) : UndefinedText;
  const std::string minGap = hasGap ? std::to_string(stats.MinGap) : UndefinedText;
  return {"Count: " + std::to_string(stats.Count), "Duplicates: " + std::to_string(stats.Duplicates),
          "Max Gap: " + maxGap, "Min Gap: " + minGap};
}

// Reads the fixed-width name field through at most NameLength bytes.
std::string EntryCaption(const EntryRecord& entry) { return toolkit::FieldText(entry.Name, NameLength); }

// A repeater is captioned by its one-character Id.
std::string RepeaterCaption(const RepeaterRecord& repeater) { return std::string(1, repeater.Id); }

}  // namespace traffic
