#pragma once
// Captions of the device tree: the fixed node texts and the four children of a totals
// node (entry point, repeater) and of a statistics node.
#include <array>
#include <string>

#include "traffic/core/TrafficView.h"

namespace traffic {

using FourCaptions = std::array<std::string, 4>;

extern const char* const EntryRootCaption;     // "Entry Points"
extern const char* const RepeaterRootCaption;  // "Repeaters"
extern const char* const SensorRootCaption;    // "Sensors"
extern const char* const StatisticsCaption;    // "Statistics"
extern const char* const SensorEntryCaption;   // "Entry"
extern const char* const SensorRepeatCaption;  // "Repeat"

// Children of a node freshly added, before its first refresh.
FourCaptions InitialTotalsCaptions();
FourCaptions InitialStatsCaptions();

// "Last Activitiy: ...", "Last 5 min. Count: n", "Last 10 min. Count: n", "Total Count: n".
FourCaptions TotalsCaptions(const NodeTotals& totals);
// "Count: n", "Duplicates: n", "Max Gap: ..." and "Min Gap: ..." ("(undefined)" while
// fewer than two non-duplicate receptions give no gap).
FourCaptions StatsCaptions(const SensorStats& stats);

// Entry point's name (at most 33 characters) and repeater's letter.
std::string EntryCaption(const EntryRecord& entry);
std::string RepeaterCaption(const RepeaterRecord& repeater);

}  // namespace traffic
