/*
 * Builds the commissioning report as one HTML page from the traffic model, as of the time it is
 * written. CommissioningReportHtml computes the coverage matrix and the silent sensor list once,
 * from source.Written, and hands both to the sections that need them. As a result, the summary
 * counts, the row colours and the section tables agree. Each Write function appends headings,
 * paragraphs and tables to a Page, whose cells carry text that is already escaped. The finished
 * text is moved out with Take. A sensor row is coloured silent first, and otherwise single-path
 * when coverage names the one path it depends on.
 */
#include "traffic/core/CommissioningReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "toolkit/Text.h"
#include "toolkit/Version.h"
#include "traffic/core/Coverage.h"
#include "traffic/core/NodeCaptions.h"
#include "traffic/core/NodeTotalsCache.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/SensorRows.h"

namespace traffic {

namespace {

// "3", "2.5": the factor as it was written in the settings.
std::string FactorText(double factor) {
  char text[32];
  // %g drops trailing zeros and keeps up to six significant digits: 3.0 gives "3" and 2.5 gives
  // "2.5".
  std::snprintf(text, sizeof text, "%g", factor);
  return text;
}
const char* const WrittenPattern = "yyyy/mm/dd hh:nn:ss";
const char* const TimePattern = "mm/dd hh:nn:ss";
const char* const SinglePathColour = "#ffe2a8";  // the Coverage window's highlight
const char* const SilentColour = "#f4c2c2";
const char* const NoneText = "(none)";
const char* const UndefinedText = "(undefined)";
// Duplicates do not count: with Count 5 and Duplicates 4 only one reception remains, and the gaps
// read "(undefined)".
constexpr int32_t MinReadingsForGap = 2;  // a gap needs two non-duplicate receptions

// Plain figures and times need no escaping; every other cell goes through Cell().
struct Cell {
  // Html holds text that is already escaped, or markup meant to pass through as it is.
  std::string Html;
  bool Number = false;
};
Cell Text(std::string_view text) { return {HtmlEscape(text), false}; }
Cell Number(int64_t n) { return {std::to_string(n), true}; }
Cell Time(toolkit::DateTime t) {
  // A time that was never set shows "(none)" instead of a formatted date.
  return {t == toolkit::NeverTime ? NoneText : toolkit::FormatDateTime(TimePattern, t), false};
}

class Page {
 public:
  void Heading(int level, std::string_view text) {
    const std::string tag = "h" + std::to_string(level);
    html_ += '<' + tag + '>' + HtmlEscape(text) + "</" + tag + ">\n";
  }
  void Paragraph(std::string_view text) { html_ += "<p>" + HtmlEscape(text) + "</p>\n"; }
  void BeginTable(const std::vector<std::string>& headers) {
    // A header row in <thead> is repeated on every printed page the table runs over.
    html_ += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead><tr>";
    for (const std::string& h : headers) html_ += "<th>" + HtmlEscape(h) + "</th>";
    html_ += "</tr></thead>\n";
  }
  // colour: the row's background, "" for none.
  void Row(const std::vector<Cell>& cells, const char* colour = "") {
    html_ += "<tr";
    // An empty colour string leaves the row without a bgcolor attribute.
    if (*colour != '\0') html_ += std::string(" bgcolor=\"") + colour + '"';
    html_ += '>';
    for (const Cell& c : cells) {
      html_ += "<td";
      if (c.Number) html_ += " align=\"right\"";
      html_ += '>' + c.Html + "</td>";
    }
    html_ += "</tr>\n";
  }
  void EndTable() { html_ += "</table>\n"; }
  void Raw(std::string_view html) { html_ += html; }
  // This leaves html_ moved from, so the page is taken once, at the end.
  std::string Take() { return std::move(html_); }

 private:
  std::string html_;
};

std::string SensorName(const SensorRecord& s) { return toolkit::FieldText(s.Name, SensorNameWidth); }

std::string GapText(const SensorStats& stats, uint16_t gap) {
  // The difference is counted in int64_t, so more Duplicates than Count gives a negative number
  // instead of wrapping around.
  const bool hasGap = int64_t{stats.Count} - stats.Duplicates >= MinReadingsForGap;
  return hasGap ? std::to_string(gap) : UndefinedText;
}

std::string AverageGapText(const SensorStats& stats) {
  const bool hasGap = int64_t{stats.Count} - stats.Duplicates >= MinReadingsForGap;
  return hasGap ? RunAvgText(stats.AverageGap) : UndefinedText;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  // The words carry their own trailing separators, so WriteSummary can chain calls into "2 entry
  // points, 1 repeater, 5 sensors".
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

void WriteHead(Page& page, const ReportSource& source) {
  page.Raw(
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"ISO-8859-1\">\n"
      "<title>Commissioning report</title>\n"
      "<style>body { font-family: sans-serif; font-size: 9pt; } "
      "table { border-collapse: collapse; margin-bottom: 8pt; } th { background-color: #e0e0e0; }</style>\n"
      "</head>\n<body>\n");
  page.Heading(1, "Commissioning report");
  page.BeginTable({"Written", "From", "Program"});
  std::string from;
  // Each source line is escaped on its own, and the lines are joined by <br>. The result goes into
  // a Cell directly, because Text would escape the <br> as well.
  for (const std::string& line : source.From) from += (from.empty() ? "" : "<br>") + HtmlEscape(line);
  if (from.empty()) from = "no link open";
  // The written time is plain figures and goes in unescaped. SNT_VERSION is joined to "Traffic "
  // as a string literal.
  page.Row({Cell{toolkit::FormatDateTime(WrittenPattern, source.Written)}, Cell{from}, Text("Traffic " SNT_VERSION)});
  page.EndTable();
}

void WriteSummary(Page& page, const TrafficModel& model, std::size_t silent, std::size_t single) {
  // silent and single are the sizes of the lists that the later sections print, so these figures
  // match those tables.
  page.Paragraph(Plural(model.EntryCount, "entry point, ", "entry points, ") +
                 Plural(model.RepeaterCount, "repeater, ", "repeaters, ") +
                 Plural(model.SensorCount, "sensor", "sensors") + "; " +
                 Plural(model.ReadCount, "reception", "receptions") + " held (those of the last 30 minutes); " +
                 Plural(silent, "silent sensor", "silent sensors") + ", " + Plural(single, "sensor", "sensors") +
                 " on a single path.");
}

void WriteTotals(Page& page, const char* title, const char* what, const std::vector<std::string>& names,
                 const std::vector<NodeTotals>& totals) {
  page.Heading(2, title);
  if (names.empty()) {
    page.Paragraph(NoneText);
    return;
  }
  page.BeginTable({what, "Last Activity", "Last 5 min.", "Last 10 min.", "Total Count"});
  // names and totals are parallel: the caption and the totals of node i share index i.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const NodeTotals& t = totals[i];
    page.Row({Text(names[i]), Time(t.LastTime), Number(t.Last5Count), Number(t.Last10Count), Number(t.TotalCount)});
  }
  page.EndTable();
}

void WriteEntries(Page& page, const TrafficModel& model, toolkit::DateTime now) {
  std::vector<std::string> names;
  std::vector<NodeTotals> totals;
  for (uint8_t e = 0; e < model.EntryCount; ++e) {
    // The caption is followed by the entry's Id, as in "caption (3)".
    names.push_back(EntryCaption(model.Entries[e]) + " (" + std::to_string(model.Entries[e].Id) + ")");
    totals.push_back(EntryTotalsByWalk(model, e, now));
  }
  WriteTotals(page, "Entry points", "Entry Point (number)", names, totals);
}

void WriteRepeaters(Page& page, const TrafficModel& model, toolkit::DateTime now) {
  std::vector<std::string> names;
  std::vector<NodeTotals> totals;
  for (uint8_t r = 0; r < model.RepeaterCount; ++r) {
    names.push_back(RepeaterCaption(model.Repeaters[r]));
    totals.push_back(RepeaterTotalsByWalk(model, r, now));
  }
  WriteTotals(page, "Repeaters", "Repeater", names, totals);
}

void WriteSensors(Page& page, const TrafficModel& model, const CoverageMatrix& coverage,
                  const std::vector<SilentSensor>& silent, toolkit::DateTime now) {
  page.Heading(2, "Sensors");
  if (model.SensorCount == 0) {
    page.Paragraph(NoneText);
    return;
  }
  page.BeginTable(
      {"Sensor", "Name", "Kind", "Count", "Duplicates", "Min Gap", "Max Gap", "Avg Gap", "Last Heard", "Age", "Paths"});
  // This is a linear scan of the silent list for each sensor. SilentSensors adds at most one entry
  // per sensor.
  auto isSilent = [&silent](uint16_t s) {
    return std::any_of(silent.begin(), silent.end(), [s](const SilentSensor& x) { return x.Sensor == s; });
  };
  for (uint16_t s = 0; s < model.SensorCount; ++s) {
    const SensorRecord& sensor = model.Sensors[s];
    const SensorStats& st = sensor.Stats;
    // A sensor whose receptions all expired has no LastTime: its time cell shows "(none)" and its
    // Age cell stays blank.
    const bool held = st.LastTime != toolkit::NeverTime;
    // Silent wins over single-path. coverage.Rows is read by sensor position here, just like
    // model.Sensors.
    const char* colour = isSilent(s) ? SilentColour : coverage.Rows[s].OnlyThrough.Any() ? SinglePathColour : "";
    page.Row({Text(SerialNumberText(sensor.SerialNumber)), Text(SensorName(sensor)), Text(KindName(sensor.Kind)),
              Number(st.Count), Number(st.Duplicates), Text(GapText(st, st.MinGap)), Text(GapText(st, st.MaxGap)),
              Text(AverageGapText(st)), Time(st.LastTime),
              held ? Number(toolkit::SecondsDiff(st.LastTime, now)) : Text(""), Number(coverage.Rows[s].Paths)},
             colour);
  }
  page.EndTable();
}

void WriteSilent(Page& page, const TrafficModel& model, const std::vector<SilentSensor>& silent,
                 const SilenceRule& rule) {
  page.Heading(2, "Silent sensors");
  // The rule is explained even when the list is empty, so the reader sees which rule led to
  // "(none)".
  page.Paragraph(rule.On() ? "Not heard for more than " + FactorText(rule.Factor) +
                                 " times their average gap, and at least " + std::to_string(rule.MinSec) + " s."
                           : std::string("The silence alarm is off (SilenceFactor=0)."));
  if (silent.empty()) {
    page.Paragraph(NoneText);
    return;
  }
  page.BeginTable({"Sensor", "Name", "Last Heard", "Age", "Silent After", "Overdue"});
  for (const SilentSensor& x : silent) {
    const SensorRecord& s = model.Sensors[x.Sensor];
    // Age -1 marks a sensor whose every reception expired. Its row shows "over 30 minutes ago" and
    // leaves Age and Overdue blank, since no age is known.
    const bool held = x.Age >= 0;
    // Overdue is Age minus Limit: a sensor heard 130 s ago with a limit of 91 s gives 39.
    page.Row({Text(SerialNumberText(s.SerialNumber)), Text(SensorName(s)),
              held ? Time(s.Stats.LastTime) : Text("over 30 minutes ago"), held ? Number(x.Age) : Text(""),
              Number(x.Limit), held ? Number(x.Age - x.Limit) : Text("")},
             SilentColour);
  }
  page.EndTable();
}

void WriteSinglePath(Page& page, const TrafficModel& model, const CoverageMatrix& coverage) {
  page.Heading(2, "Sensors on a single path");
  page.Paragraph(
      "Heard in the last 10 minutes only through one repeater, or only through one of several entry points: "
      "that one failing would silence them.");
  if (coverage.SinglePathCount() == 0) {
    page.Paragraph(NoneText);
    return;
  }
  page.BeginTable({"Sensor", "Name", "Only Through", "Count", "Last Heard"});
  for (const CoverageRow& row : coverage.Rows) {
    // Only rows that name one path they depend on are listed. row.Sensor maps each row back to the
    // model's sensor.
    if (!row.OnlyThrough.Any()) continue;
    const SensorRecord& s = model.Sensors[row.Sensor];
    page.Row({Text(SerialNumberText(s.SerialNumber)), Text(SensorName(s)), Text(SinglePathText(model, row.OnlyThrough)),
              Number(row.Heard.Count), Time(row.Heard.LastTime)},
             SinglePathColour);
  }
  page.EndTable();
}

// One matrix: a column per path, a cell "count (time)" where the sensor was heard.
template <typename CellAt>
void WriteMatrix(Page& page, const TrafficModel& model, const CoverageMatrix& coverage, const char* title,
                 std::vector<std::string> paths, CellAt cellAt) {
  page.Heading(3, title);
  // Either no sensor rows or no path columns gives "(none)" instead of a table.
  if (coverage.Rows.empty() || paths.empty()) {
    page.Paragraph(NoneText);
    return;
  }
  std::vector<std::string> headers{"Sensor"};
  headers.insert(headers.end(), paths.begin(), paths.end());
  page.BeginTable(headers);
  for (std::size_t i = 0; i < coverage.Rows.size(); ++i) {
    const CoverageRow& row = coverage.Rows[i];
    std::vector<Cell> cells{Text(DisplayName(model.Sensors[row.Sensor]))};
    // cellAt maps row index i and column index p to the coverage cell, so one loop serves both
    // matrices.
    for (std::size_t p = 0; p < paths.size(); ++p) cells.push_back(Text(PathCellText(cellAt(i, p))));
    page.Row(cells, row.OnlyThrough.Any() ? SinglePathColour : "");
  }
  page.EndTable();
}

void WriteCoverage(Page& page, const TrafficModel& model, const CoverageMatrix& coverage) {
  page.Heading(2, "Coverage");
  page.Paragraph("Receptions of the last 10 minutes through each path, and the time of the newest.");
  std::vector<std::string> entries;
  for (uint8_t e = 0; e < coverage.EntryCount; ++e) entries.push_back(EntryCaption(model.Entries[e]));
  WriteMatrix(page, model, coverage, "By entry point", entries,
              [&coverage](std::size_t row, std::size_t p) -> const PathCell& {
                return coverage.Entry(row, static_cast<uint8_t>(p));
              });
  std::vector<std::string> relays;
  for (uint8_t r = 0; r < coverage.RepeaterCount; ++r) relays.push_back(RepeaterCaption(model.Repeaters[r]));
  // This adds a last column for receptions that came through no repeater. With 2 repeaters,
  // columns 0 and 1 are repeaters and column 2 reads coverage.Direct, so this matrix always has at
  // least one column.
  relays.emplace_back(DirectCaption);
  WriteMatrix(
      page, model, coverage, "By repeater", relays, [&coverage](std::size_t row, std::size_t p) -> const PathCell& {
        return p < coverage.RepeaterCount ? coverage.Repeater(row, static_cast<uint8_t>(p)) : coverage.Direct(row);
      });
}
}  // namespace

std::vector<SilentSensor> SilentSensors(const TrafficModel& model, toolkit::DateTime now, const SilenceRule& rule) {
  std::vector<SilentSensor> silent;
  // With the rule off, the list stays empty and WriteSensors colours no row as silent.
  if (!rule.On()) return silent;
  for (uint16_t s = 0; s < model.SensorCount; ++s) {
    const SensorStats& st = model.Sensors[s].Stats;
    // The limit is rounded up to whole seconds. An allowed 90.2 s gives 91, so an age of 91 s is
    // not silent and 92 s is.
    const auto limit = static_cast<int32_t>(std::ceil(rule.AllowedSec(st.AverageGap)));
    // Such a sensor is listed with Age -1, whatever its limit.
    if (st.LastTime == toolkit::NeverTime) {  // every reception expired
      silent.push_back({s, -1, limit});
      continue;
    }
    const int32_t age = toolkit::SecondsDiff(st.LastTime, now);
    if (age > limit) silent.push_back({s, age, limit});
  }
  // The list is in sensor order, which is the order WriteSilent prints.
  return silent;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  // The reserve is a lower bound: each escaped character grows the text by up to five bytes.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CommissioningReportHtml(const TrafficModel& model, const ReportSource& source) {
  // Every age and every window in the report is measured from the written time, not from the
  // clock.
  const toolkit::DateTime now = source.Written;
  // These are computed once and shared, so the summary and the later sections read the same lists.
  const CoverageMatrix coverage = ComputeCoverage(model, now);
  const std::vector<SilentSensor> silent = SilentSensors(model, now, source.Silence);
  Page page;
  WriteHead(page, source);
  WriteSummary(page, model, silent.size(), coverage.SinglePathCount());
  WriteEntries(page, model, now);
  WriteRepeaters(page, model, now);
  WriteSensors(page, model, coverage, silent, now);
  WriteSilent(page, model, silent, source.Silence);
  WriteSinglePath(page, model, coverage);
  WriteCoverage(page, model, coverage);
  // This closes the body and html elements that WriteHead opened.
  page.Raw("</body>\n</html>\n");
  return page.Take();
}

}  // namespace traffic
