#pragma once
// What the sensor list tells besides its cells: what each column means and in which
// unit, what the red mark and the silent mark mean, and which way the sort indicator points.
#include <string>

#include "traffic/core/SensorRows.h"

namespace traffic {

// Tooltip of a column header: the column and its unit.
const char* ColumnToolTip(SensorColumn column);
// Tooltip of a sensor caption with the red mark.
extern const char* const MarkToolTip;
// Tooltip of a silent sensor's Age cell.
extern const char* const SilentToolTip;

// Whether the sorted column's values grow down the list (the indicator's direction):
// the column's natural order, turned by the sort's reversal.
bool SortsAscending(const SortState& state);

}  // namespace traffic
