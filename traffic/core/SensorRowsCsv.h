#pragma once
// Rows of the sensor list as comma-separated text for the clipboard: a header line with
// the column names, then one line per row with the cells as shown; texts in quotes.
#include <string>
#include <vector>

#include "traffic/core/SensorRows.h"

namespace traffic {

std::string SensorRowsCsv(const std::vector<SensorRow>& rows);

}  // namespace traffic
