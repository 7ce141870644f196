/*
 * Builds the coverage matrix by walking each sensor's reception chain newest first, stopping at
 * the first reception older than the window, so only the recent tail is read. Each reception is
 * counted in the row's total, in its entry point cell, and in its repeater cell or the direct
 * cell. Its entry and repeater pair is also marked in a bitset, which gives the count of distinct
 * paths. Once a row is filled, its single-path device is chosen from those cells, and the texts
 * and CSV read the cells in the same entries, repeaters, direct order.
 */
#include "traffic/core/Coverage.h"

#include <bitset>

#include "toolkit/Text.h"
#include "traffic/core/CsvText.h"
#include "traffic/core/NodeCaptions.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

const char* const DirectCaption = "Direct";

namespace {
const char* const CellTimePattern = "hh:nn:ss";          // inside the last 10 minutes
const char* const CsvTimePattern = "mm/dd/yy hh:nn:ss";  // as the export and log files
const char* const CsvLineEnd = "\r\n";
const char* const CsvHeader = "Sensor,Name,Kind,Count,Last Heard,Paths,Only Through";

// A pair of entry point and repeater, NoEntry and NoRepeater included as their own.
constexpr std::size_t RelayKinds = MaxRepeaters + 1;
using PairSet = std::bitset<(MaxEntries + 1) * RelayKinds>;
// Pairs are laid out one row per entry point: entry e with repeater r lands at e * RelayKinds + r.
// NoEntry takes the last row and NoRepeater the last column, so a reception with neither still
// marks a distinct pair of its own.
std::size_t PairIndex(uint8_t e, uint8_t r) {
  const std::size_t entry = e == NoEntry ? MaxEntries : e;
  const std::size_t relay = r == NoRepeater ? MaxRepeaters : r;
  return entry * RelayKinds + relay;
}

// Chains run newest to oldest from LastRead, so the first reception counted is the newest.
void Count(PathCell& cell, toolkit::DateTime t) {
  if (cell.Count++ == 0) cell.LastTime = t;
}

// The single device among cells, if exactly one was heard; none otherwise.
template <typename Cells>
int OnlyUsed(const Cells& cells, int n) {
  // Gives an index only when exactly one cell has a count. Counts {0, 5, 0} give 1, {3, 5, 0} give
  // -1 at the second hit, and all zeros give -1.
  int used = -1;
  for (int i = 0; i < n; ++i) {
    if (cells[i].Count == 0) continue;
    if (used >= 0) return -1;
    used = i;
  }
  return used;
}

SinglePath FindSinglePath(const CoverageMatrix& m, std::size_t row, uint8_t entriesHeld) {
  SinglePath path;
  const CoverageRow& r = m.Rows[row];
  // A sensor not heard in the window hangs on nothing, so both fields stay unset.
  if (r.Heard.Count == 0) return path;
  const PathCell* cells = &m.Cells[row * m.RowWidth()];
  int entryHeard = 0;
  for (uint8_t e = 0; e < m.EntryCount; ++e) entryHeard += cells[e].Count;
  // Receptions without an entry point are another way in; one entry point is no choice.
  const int entry = OnlyUsed(cells, m.EntryCount);
  // Example: entry cells {7, 0} with 9 receptions heard means 2 came without an entry point. Since
  // 7 != 9, no entry point is named, even though only one was used.
  if (entry >= 0 && entryHeard == r.Heard.Count && entriesHeld > 1) path.Entry = static_cast<uint8_t>(entry);
  const int repeater = OnlyUsed(cells + m.EntryCount, m.RepeaterCount);
  // A direct reception is a path that passes no repeater, so a single repeater only counts when
  // the direct cell is empty.
  if (repeater >= 0 && m.Direct(row).Count == 0) path.Repeater = static_cast<uint8_t>(repeater);
  return path;
}

std::string CsvTime(const PathCell& cell) {
  // An unheard cell still holds NeverTime, so it is written as an empty field instead of a
  // formatted time.
  return cell.Count == 0 ? std::string() : toolkit::FormatDateTime(CsvTimePattern, cell.LastTime);
}

std::string CsvCell(const PathCell& cell) { return ',' + std::to_string(cell.Count) + ',' + CsvTime(cell); }

// Each path gives two columns, count then newest time, matching the two fields CsvCell writes per
// cell. The caption is quoted because it carries device names.
std::string CsvPathHeader(const std::string& path) {
  return ',' + CsvQuote(path + " Count") + ',' + CsvQuote(path + " Last Heard");
}
}  // namespace

std::size_t CoverageMatrix::SinglePathCount() const {
  std::size_t n = 0;
  for (const CoverageRow& row : Rows) n += row.OnlyThrough.Any() ? 1 : 0;
  return n;
}

CoverageMatrix ComputeCoverage(const TrafficModel& model, toolkit::DateTime now) {
  CoverageMatrix m;
  m.EntryCount = model.EntryCount;
  m.RepeaterCount = model.RepeaterCount;
  m.At = now;
  m.Rows.resize(model.SensorCount);
  // Cells are value-initialized, so every count starts at zero and every time at NeverTime before
  // the walk.
  m.Cells.resize(m.Rows.size() * m.RowWidth());
  for (uint16_t s = 0; s < model.SensorCount; ++s) {
    CoverageRow& row = m.Rows[s];
    row.Sensor = s;
    PathCell* cells = &m.Cells[s * m.RowWidth()];
    PairSet pairs;
    for (int32_t i = model.Sensors[s].LastRead; i != NoRead; i = model.Reads[i].PrevInSensor) {
      const ReadRecord& read = model.Reads[i];
      // Chains run newest first, so the first reception outside the window ends the walk: every
      // older one lies outside as well.
      if (!WithinWindow(read.Time, now, CoverageWindowSec)) break;
      Count(row.Heard, read.Time);
      // Entry and repeater numbers at or above the model's counts, NoEntry and NoRepeater
      // included, get no entry or repeater cell; NoRepeater is counted in the direct cell instead.
      if (read.Entry < m.EntryCount) Count(cells[read.Entry], read.Time);
      if (read.Repeater < m.RepeaterCount) Count(cells[m.EntryCount + read.Repeater], read.Time);
      if (read.Repeater == NoRepeater) Count(cells[m.EntryCount + m.RepeaterCount], read.Time);
      // The pair is marked whether or not the reception had a cell, so Paths can count pairs that
      // the cells do not show.
      pairs.set(PairIndex(read.Entry, read.Repeater));
    }
    row.Paths = static_cast<int32_t>(pairs.count());
    // This must run after the walk, because it reads this row's finished cells. The model's entry
    // count decides whether a single entry point is a choice at all.
    row.OnlyThrough = FindSinglePath(m, s, model.EntryCount);
  }
  return m;
}

std::string PathCellText(const PathCell& cell) {
  if (cell.Count == 0) return {};
  return std::to_string(cell.Count) + " (" + toolkit::FormatDateTime(CellTimePattern, cell.LastTime) + ")";
}

std::string SinglePathText(const TrafficModel& model, const SinglePath& path) {
  std::string text;
  // The repeater comes first; the entry point is appended after ", " only when both are set.
  if (path.Repeater != NoRepeater) text = "Repeater " + RepeaterCaption(model.Repeaters[path.Repeater]);
  if (path.Entry == NoEntry) return text;
  if (!text.empty()) text += ", ";
  return text + "Entry " + EntryCaption(model.Entries[path.Entry]);
}

std::string CoverageCsv(const TrafficModel& model, const CoverageMatrix& m) {
  // The fixed columns of CsvHeader line up with each row below: serial, name and kind, then
  // CsvCell's count and last heard, then paths and the single path.
  std::string text = CsvHeader;
  for (uint8_t e = 0; e < m.EntryCount; ++e) text += CsvPathHeader("Entry " + EntryCaption(model.Entries[e]));
  for (uint8_t r = 0; r < m.RepeaterCount; ++r)
    text += CsvPathHeader("Repeater " + RepeaterCaption(model.Repeaters[r]));
  text += CsvPathHeader(DirectCaption);
  text += CsvLineEnd;
  for (std::size_t i = 0; i < m.Rows.size(); ++i) {
    const CoverageRow& row = m.Rows[i];
    const SensorRecord& s = model.Sensors[row.Sensor];
    text += SerialNumberText(s.SerialNumber) + ',' + CsvQuote(toolkit::FieldText(s.Name, SensorNameWidth)) + ',' +
            CsvQuote(KindName(s.Kind)) + CsvCell(row.Heard) + ',' + std::to_string(row.Paths) + ',' +
            CsvQuote(SinglePathText(model, row.OnlyThrough));
    // The per-path cells follow in the header's order: entries, then repeaters, then direct.
    for (uint8_t e = 0; e < m.EntryCount; ++e) text += CsvCell(m.Entry(i, e));
    for (uint8_t r = 0; r < m.RepeaterCount; ++r) text += CsvCell(m.Repeater(i, r));
    text += CsvCell(m.Direct(i)) + CsvLineEnd;
  }
  return text;
}

}  // namespace traffic
