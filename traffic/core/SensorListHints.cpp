/*
 * Supplies the fixed tooltip texts of the sensor list and works out which way its sort indicator
 * points. ColumnToolTip and SortsAscending both index per-column arrays by ColumnIndex, so every
 * array here must keep the SensorColumn order.
 */
#include "traffic/core/SensorListHints.h"

#include <array>

namespace traffic {

namespace {

// One text per column in SensorColumn order; too few initializers would leave null pointers in the
// last entries.
const std::array<const char*, SensorColumnCount> ToolTips = {
    "Sensor name, or its serial number (16 hex digits) when the receivers send no name.\n"
    "(n): the number of sensors known.",
    "Sensor kind, from the type code of the sensor's packets.",
    "Packets of this sensor held, those of the last 30 minutes, duplicates included.\n"
    "(n): the packets held for all sensors, at most 80000;\n"
    "(n of m) while Find hides rows: n for the rows shown.",
    "Packets heard again within the duplicate time (DuplicateTimeSec, 9 seconds unless set),\n"
    "for example once directly and once through a repeater.",
    "Running average of the gaps between the sensor's packets, in seconds;\n"
    "it rises while the sensor stays silent.",
    "Seconds since the sensor's newest held packet; empty when none is held.",
};

// Natural orders: A to Z for texts, largest first for the counts and Run Avg, latest
// activity (smallest age) first for Age.
constexpr std::array<bool, SensorColumnCount> NaturalAscending = {true, true, false, false, false, true};

}  // namespace

const char* const MarkToolTip = "Red mark: the sensor's latest packet carried the marked type code of its kind.";

const char* const SilentToolTip =
    "Silent: not heard for longer than its own average gap allows\n"
    "(SilenceFactor times the gap, at least SilenceMinSec). See View > Silent Sensors.";

const char* ColumnToolTip(SensorColumn column) { return ToolTips[ColumnIndex(column)]; }

bool SortsAscending(const SortState& state) {
  // The column's natural direction, flipped by the reversal. Example: Age sorts newest first (ages
  // grow, true), and DefaultReverse sets SortReverse for Age, so true != true gives false and the
  // indicator points downward.
  return NaturalAscending[ColumnIndex(state.SortColumn)] != state.SortReverse;
}

}  // namespace traffic
