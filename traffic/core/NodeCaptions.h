#pragma once
// Captions of the device tree: the fixed node texts and the four children of a totals
// node (entry point, repeater) and of a statistics node.
#include <array>
#include <string>

#include "TrafficView.h"

using TFourCaptions = std::array<std::string, 4>;

extern const char* const EntryRootCaption;     // "Entry Points"
extern const char* const RepeaterRootCaption;  // "Repeaters"
extern const char* const SensorRootCaption;    // "Sensors"
extern const char* const StatisticsCaption;    // "Statistics"
extern const char* const SensorEntryCaption;   // "Entry"
extern const char* const SensorRepeatCaption;  // "Repeat"

// Children of a node freshly added, before its first refresh.
TFourCaptions InitialTotalsCaptions();
TFourCaptions InitialStatsCaptions();

// "Last Activitiy: ...", "Last 5 min. Count: n", "Last 10 min. Count: n", "Total Count: n".
TFourCaptions TotalsCaptions(const TNodeTotals& totals);
// "Count: n", "Duplicates: n", "Max Gap: ..." and "Min Gap: ..." ("(undefined)" while
// fewer than two non-duplicate receptions give no gap).
TFourCaptions StatsCaptions(const TSensorStats& stats);

// Entry point's name (at most 33 characters) and repeater's letter.
std::string EntryCaption(const TEntryRec& entry);
std::string RepeaterCaption(const TRepeatRec& repeater);
