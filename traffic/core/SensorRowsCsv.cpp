/*
 * Turns the list's rows into clipboard text. A header line comes first, then each row's shown
 * Texts in column order. Only Sensor and Kind go through CsvQuote; the numeric cells are written
 * as they stand.
 */
#include "traffic/core/SensorRowsCsv.h"

#include "traffic/core/CsvText.h"

namespace traffic {

namespace {
// Line ends of text on the clipboard; spreadsheets take them as rows.
constexpr const char* LineEnd = "\n";
constexpr const char* HeaderLine = "Sensor,Kind,Count,Duplicates,Run Avg,Age";
}  // namespace

std::string SensorRowsCsv(const std::vector<SensorRow>& rows) {
  // With no rows, the text is the header line alone.
  std::string text = std::string(HeaderLine) + LineEnd;
  for (const SensorRow& row : rows) {
    const auto& cells = row.Texts;
    // Reads the shown Texts rather than the keys, so an empty Age stays an empty field.
    text += CsvQuote(cells[ColumnIndex(SensorColumn::Sensor)]) + ',' +
            CsvQuote(cells[ColumnIndex(SensorColumn::Kind)]) + ',' + cells[ColumnIndex(SensorColumn::Count)] + ',' +
            cells[ColumnIndex(SensorColumn::Duplicates)] + ',' + cells[ColumnIndex(SensorColumn::RunningAverage)] +
            ',' + cells[ColumnIndex(SensorColumn::Age)] + LineEnd;
  }
  return text;
}

}  // namespace traffic
