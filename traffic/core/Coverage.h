#pragma once
// Which paths each sensor was heard through in the last 10 minutes: per entry point and
// per repeater (or directly, without one) the count and the newest time, and the sensors
// that hang on one device, so that its failure alone would silence them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "traffic/core/NodeTotalsCache.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

namespace traffic {

// The device tree's 10-minute window, inclusive: a reception exactly 600 s old counts.
constexpr int32_t CoverageWindowSec = Last10Sec;

struct PathCell {
  int32_t Count = 0;
  toolkit::DateTime LastTime = toolkit::NeverTime;  // the newest reception counted
};

// The one entry point and/or the one repeater every reception of a sensor came
// through; NoEntry / NoRepeater where it has more than one, or where one would be no
// choice (a site with a single entry point). Direct receptions need no repeater.
struct SinglePath {
  uint8_t Entry = NoEntry;
  uint8_t Repeater = NoRepeater;
  [[nodiscard]] bool Any() const { return Entry != NoEntry || Repeater != NoRepeater; }
};

struct CoverageRow {
  uint16_t Sensor = NoSensor;
  PathCell Heard;     // every reception of the sensor in the window
  int32_t Paths = 0;  // distinct pairs of entry point and repeater (or direct)
  SinglePath OnlyThrough;
};

// One row per sensor of the table, in table order, with a cell per entry point, per
// repeater and for direct receptions.
struct CoverageMatrix {
  uint8_t EntryCount = 0;
  uint8_t RepeaterCount = 0;
  toolkit::DateTime At = toolkit::NeverTime;
  std::vector<CoverageRow> Rows;
  std::vector<PathCell> Cells;  // per row: entries, then repeaters, then direct

  [[nodiscard]] std::size_t RowWidth() const { return std::size_t{EntryCount} + RepeaterCount + 1; }
  [[nodiscard]] const PathCell& Entry(std::size_t row, uint8_t e) const { return Cells[row * RowWidth() + e]; }
  [[nodiscard]] const PathCell& Repeater(std::size_t row, uint8_t r) const {
    return Cells[row * RowWidth() + EntryCount + r];
  }
  [[nodiscard]] const PathCell& Direct(std::size_t row) const {
    return Cells[row * RowWidth() + EntryCount + RepeaterCount];
  }
  // Rows whose sensor hangs on one device.
  [[nodiscard]] std::size_t SinglePathCount() const;
};

// Walks each sensor's chain back from its newest reception while the receptions are at
// most 600 s old at now, as the device tree's 10-minute count does.
CoverageMatrix ComputeCoverage(const TrafficModel& model, toolkit::DateTime now);

// "12 (14:03:22)": the count and the newest time; "" for a path not heard.
std::string PathCellText(const PathCell& cell);
// "Repeater A", "Entry Hall", or both joined by ", "; "" when none.
std::string SinglePathText(const TrafficModel& model, const SinglePath& path);
extern const char* const DirectCaption;  // the column of receptions without a repeater

// The whole matrix as comma-separated text (CR LF line ends): a header line, then one
// line per sensor with its figures and, per entry point, repeater and Direct, the count
// and the newest time.
std::string CoverageCsv(const TrafficModel& model, const CoverageMatrix& matrix);

}  // namespace traffic
