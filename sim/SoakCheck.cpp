/*
 * Checks the traffic core against the independent recount field by field, stopping at the first
 * difference and naming its owner, field and both values. Sensor figures and slots come from the
 * model's records, entry and repeater totals from the core's own getters. Expected log rows are
 * rebuilt here from the recount in the core's format: CR LF lines, quoted text columns and
 * mm/dd/yy times. Everything checks the tables before any sensor, so later indexes lie within both
 * sides' counts.
 */
#include "sim/SoakCheck.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sstream>

using toolkit::DateTime;
using traffic::NodeTotals;
using traffic::SensorStats;

namespace sim {

namespace {
// Compared byte for byte with the first line written.
constexpr const char* Header =
    "\"Time\",\"Serial No\",\"Name\",\"Kind\",\"Age\",\"Total Count\",\"Dup Count\",\"Run Avg Age\",\"Max Gap\",\"Min Gap\"";
constexpr int64_t UnixDayOfDayZero = -25569;  // 1899-12-30
// Names are cut to this many characters in a row.
constexpr int NameWidth = 33;
// MinGap of a sensor with no gap measured yet; its row shows 0.
constexpr uint16_t Unmeasured = 65535;

// For messages only: Differs compares values, so two times differing past the tenth decimal report
// a difference whose two texts look alike.
std::string Text(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.10f", v);
  return buf;
}
// Nine significant digits tell any two distinct floats apart.
std::string Text(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}
// Integers and other std::to_string types; for double and float the non-template overloads win as
// exact matches.
template <typename T>
std::string Text(T v) {
  return std::to_string(v);
}

// Empty when equal, else e.g. "sensor 3 (...): Count core 12, recount 11".
template <typename T>
std::string Differs(const std::string& owner, const char* field, T core, T recount) {
  if (core == recount) return "";
  return owner + ": " + field + " core " + Text(core) + ", recount " + Text(recount);
}

// All seven texts are built before the first non-empty one is returned, so the order fixes which
// difference is reported.
std::string StatsDiffer(const std::string& owner, const SensorStats& core, const SensorStats& recount) {
  for (std::string d :
       {Differs(owner, "Count", core.Count, recount.Count),
        Differs(owner, "Duplicates", core.Duplicates, recount.Duplicates),
        Differs(owner, "MaxGap", core.MaxGap, recount.MaxGap), Differs(owner, "MinGap", core.MinGap, recount.MinGap),
        Differs(owner, "AverageGap", core.AverageGap, recount.AverageGap),
        Differs(owner, "RunningAverage", core.RunningAverage, recount.RunningAverage),
        Differs(owner, "LastTime", core.LastTime, recount.LastTime)})
    if (!d.empty()) return d;
  return "";
}

// Same scheme for an entry point's or repeater's totals.
std::string TotalsDiffer(const std::string& owner, const NodeTotals& core, const NodeTotals& recount) {
  for (std::string d : {Differs(owner, "Last5Count", core.Last5Count, recount.Last5Count),
                        Differs(owner, "Last10Count", core.Last10Count, recount.Last10Count),
                        Differs(owner, "TotalCount", core.TotalCount, recount.TotalCount),
                        Differs(owner, "LastTime", core.LastTime, recount.LastTime)})
    if (!d.empty()) return d;
  return "";
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilDate(int64_t days, int& year, int& month, int& day) {
  // Works in 400-year eras of 146097 days, with years counted from March so a leap day ends a
  // year; that is why January and February add 1 to the year below.
  days += 719468;
  // Floor division, so a negative count falls into the era before.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // mp counts months from March as 0, so 10 and 11 are January and February.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// A text column: in double quotes, a quote inside doubled so the row reads back as one
// column per field.
std::string Quoted(const std::string& text) {
  // A quote inside is doubled: Valve "12" becomes "Valve ""12""".
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + '"';
}

// Splits at LF, dropping one CR before each; crlf stays true only if every line, the last
// included, ends in CR LF. Empty text gives no lines and crlf true.
std::vector<std::string> Lines(const std::string& text, bool& crlf) {
  std::vector<std::string> lines;
  crlf = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      crlf = false;
      lines.push_back(text.substr(start));
      break;
    }
    // An empty line has no room for a CR, so it also clears crlf.
    if (end == start || text[end - 1] != '\r') crlf = false;
    lines.push_back(text.substr(start, end - start - (end > start && text[end - 1] == '\r' ? 1 : 0)));
    start = end + 1;
  }
  return lines;
}

// The first field where two rows part, by position.
std::string FirstField(const std::string& a, const std::string& b) {
  static const char* const names[] = {"Time",        "Serial No", "Name",        "Kind",    "Age",
                                      "Total Count", "Dup Count", "Run Avg Age", "Max Gap", "Min Gap"};
  // i becomes the length of the common prefix; the commas inside it give the zero-based field
  // where the rows part.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  int field = 0;
  for (std::size_t k = 0; k < i; ++k) field += a[k] == ',';
  // A difference after the tenth field's comma reports as beyond the last field.
  return field < 10 ? names[field] : "beyond the last field";
}
}  // namespace

// Rounds the day fraction to whole milliseconds and carries: a fraction rounding to 86400000 ms
// prints as 00:00:00 of the next date, never 24:00:00.
std::string LogTimeText(DateTime t) {
  const double dayPart = std::floor(t);
  int64_t ms = std::llround((t - dayPart) * 86400000.0);
  int64_t day = static_cast<int64_t>(dayPart);
  if (ms >= 86400000) {
    ms -= 86400000;
    ++day;
  }
  int year = 0, month = 0, dayOfMonth = 0;
  // Days from 1899-12-30 become days from 1970-01-01.
  CivilDate(day + UnixDayOfDayZero, year, month, dayOfMonth);
  const int64_t s = ms / 1000;
  char buf[32];
  // Two-digit year: 2024 prints as 24.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", month, dayOfMonth, year % 100,
                static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return buf;
}

// The serial prints as 16 hex digits of its unsigned bit pattern, so a negative one shows its top
// bits set, e.g. F000000000000003.
std::string SensorLabel(int s, int64_t serial) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "sensor %d (%016" PRIX64 ")", s, static_cast<uint64_t>(serial));
  return buf;
}

// Only references are held; the model, core and recount must outlive the check.
SoakCheck::SoakCheck(const traffic::TrafficModel& model, traffic::TrafficCore& core, const StatsRecount& recount)
    : model_(model), core_(core), recount_(recount) {}

// Order: the shown sensor index, the model's record, the shown age (-1 when never heard), the
// stats through the shown entry and repeater, then with withTotals the totals of whichever of
// those two is shown as something.
std::string SoakCheck::Reading(int s, const traffic::SensorShow& show, DateTime now, bool withTotals) const {
  const std::string owner = SensorLabel(s, recount_.SensorSerial(s));
  if (show.Sensor != s) return owner + ": the last sensor shown is " + std::to_string(show.Sensor);
  if (std::string d = Sensor(s); !d.empty()) return d;
  const SensorStats stats = recount_.Sensor(s);
  const int32_t age = stats.LastTime == toolkit::NeverTime ? -1 : StatsRecount::Seconds(stats.LastTime, now);
  if (std::string d = Differs(owner, "shown Age", show.Age, age); !d.empty()) return d;
  if (std::string d = StatsDiffer(owner + " through entry " + std::to_string(show.Entry), show.EntryStats,
                                  recount_.ThroughEntry(s, show.Entry));
      !d.empty())
    return d;
  if (std::string d = StatsDiffer(owner + " through repeater " + std::to_string(show.Repeater), show.RepeaterStats,
                                  recount_.ThroughRepeater(s, show.Repeater));
      !d.empty())
    return d;
  if (!withTotals) return "";
  if (show.Entry != traffic::NoEntry)
    if (std::string d = TotalsDiffer("shown entry " + std::to_string(show.Entry), show.EntryTotals,
                                     recount_.EntryTotals(show.Entry, now));
        !d.empty())
      return d;
  if (show.Repeater != traffic::NoRepeater)
    if (std::string d = TotalsDiffer("shown repeater " + std::to_string(show.Repeater), show.RepeaterTotals,
                                     recount_.RepeaterTotals(show.Repeater, now));
        !d.empty())
      return d;
  return "";
}

// The model's ReadCount must equal the number of readings the recount holds.
std::string SoakCheck::Held() const { return Differs("ring", "ReadCount", model_.ReadCount, recount_.HeldCount()); }

// Tables first, then each sensor's figures and slots by index, then the totals; the first
// difference ends it.
std::string SoakCheck::Everything(DateTime now) const {
  if (std::string d = Tables(); !d.empty()) return d;
  for (int s = 0; s < recount_.SensorCount(); ++s) {
    if (std::string d = Sensor(s); !d.empty()) return d;
    if (std::string d = Slots(s); !d.empty()) return d;
  }
  return Totals(now);
}

// The counts are compared before the per-index loops, so each index below a recount count is below
// the model's too.
std::string SoakCheck::Tables() const {
  for (std::string d :
       {Held(), Differs("tables", "SensorCount", static_cast<int>(model_.SensorCount), recount_.SensorCount()),
        Differs("tables", "EntryCount", static_cast<int>(model_.EntryCount), recount_.EntryCount()),
        Differs("tables", "RepeaterCount", static_cast<int>(model_.RepeaterCount), recount_.RepeaterCount())})
    if (!d.empty()) return d;
  for (int e = 0; e < recount_.EntryCount(); ++e)
    if (std::string d = Differs("entry " + std::to_string(e), "Id", static_cast<int>(model_.Entries[e].Id),
                                static_cast<int>(recount_.EntryId(e)));
        !d.empty())
      return d;
  for (int r = 0; r < recount_.RepeaterCount(); ++r)
    if (std::string d = Differs("repeater " + std::to_string(r), "Id", static_cast<int>(model_.Repeaters[r].Id),
                                static_cast<int>(recount_.RepeaterId(r)));
        !d.empty())
      return d;
  // The message names both serials at the index, the recount's first.
  for (int s = 0; s < recount_.SensorCount(); ++s)
    if (model_.Sensors[s].SerialNumber != recount_.SensorSerial(s))
      return SensorLabel(s, recount_.SensorSerial(s)) + ": the core holds " +
             SensorLabel(s, model_.Sensors[s].SerialNumber) + " at this index";
  return "";
}

std::string SoakCheck::Sensor(int s) const {
  return StatsDiffer(SensorLabel(s, recount_.SensorSerial(s)), model_.Sensors[s].Stats, recount_.Sensor(s));
}

// The slot counts are compared first, so the loops touch only slots both sides hold.
std::string SoakCheck::Slots(int s) const {
  const traffic::SensorRecord& rec = model_.Sensors[s];
  const std::string owner = SensorLabel(s, recount_.SensorSerial(s));
  const auto& entries = recount_.EntrySlots(s);
  const auto& repeaters = recount_.RepeaterSlots(s);
  if (std::string d = Differs(owner, "EntryCount", static_cast<int>(rec.EntryCount), static_cast<int>(entries.size()));
      !d.empty())
    return d;
  if (std::string d =
          Differs(owner, "RepeaterCount", static_cast<int>(rec.RepeaterCount), static_cast<int>(repeaters.size()));
      !d.empty())
    return d;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const std::string slot = owner + " entry slot " + std::to_string(k);
    // The recount's entry id is read as an unsigned byte before widening, so it compares as 0..255
    // like the model's.
    for (std::string d :
         {Differs(slot, "Id", static_cast<int>(rec.EntryIds[k]), static_cast<int>(static_cast<uint8_t>(entries[k].Id))),
          Differs(slot, "Count", rec.EntryStats[k].Count, entries[k].Count),
          Differs(slot, "LastTime", rec.EntryStats[k].LastTime, entries[k].LastTime)})
      if (!d.empty()) return d;
  }
  for (std::size_t k = 0; k < repeaters.size(); ++k) {
    const std::string slot = owner + " repeater slot " + std::to_string(k);
    for (std::string d : {Differs(slot, "Id", static_cast<int>(rec.RepeaterIds[k]), static_cast<int>(repeaters[k].Id)),
                          Differs(slot, "Count", rec.RepeaterStats[k].Count, repeaters[k].Count),
                          Differs(slot, "LastTime", rec.RepeaterStats[k].LastTime, repeaters[k].LastTime)})
      if (!d.empty()) return d;
  }
  return "";
}

// Totals come from the core's getters, one per index the recount knows.
std::string SoakCheck::Totals(DateTime now) const {
  for (int e = 0; e < recount_.EntryCount(); ++e)
    if (std::string d = TotalsDiffer("entry " + std::to_string(e), core_.EntryTotals(static_cast<uint8_t>(e)),
                                     recount_.EntryTotals(e, now));
        !d.empty())
      return d;
  for (int r = 0; r < recount_.RepeaterCount(); ++r)
    if (std::string d = TotalsDiffer("repeater " + std::to_string(r), core_.RepeaterTotals(static_cast<uint8_t>(r)),
                                     recount_.RepeaterTotals(r, now));
        !d.empty())
      return d;
  return "";
}

std::string SoakCheck::ExpectedRow(int s, DateTime tick, const RowFacts& facts) const {
  // Each text column is quoted and each number bare, in the header's order.
  const SensorStats stats = recount_.Sensor(s);
  // Clock readings are whole milliseconds apart: a reception exactly 60 s back is 60 s
  // old, not 59 through the day fraction's rounding; then whole seconds toward zero.
  const int64_t age = std::llround((tick - stats.LastTime) * 86400000.0) / 1000;
  char serial[24], runAvg[32];
  std::snprintf(serial, sizeof serial, "%016" PRIX64, static_cast<uint64_t>(recount_.SensorSerial(s)));
  std::snprintf(runAvg, sizeof runAvg, "%3.1f", static_cast<double>(stats.RunningAverage));
  std::ostringstream row;
  // The name is cut before quoting, so doubled quotes do not count toward NameWidth; an unmeasured
  // MinGap prints as 0.
  row << LogTimeText(tick) << ',' << Quoted(serial) << ',' << Quoted(facts.Name.substr(0, NameWidth)) << ','
      << Quoted(facts.KindName) << ',' << age << ',' << stats.Count << ',' << stats.Duplicates << ',' << runAvg << ','
      << stats.MaxGap << ',' << (stats.MinGap == Unmeasured ? 0 : stats.MinGap);
  return row.str();
}

// The block's shape is checked before any row: CR LF endings, the exact header, one row per
// sensor. facts needs an entry for each sensor index.
std::string SoakCheck::LogBlock(const std::string& written, DateTime tick, const std::vector<RowFacts>& facts) const {
  bool crlf = true;
  const std::vector<std::string> lines = Lines(written, crlf);
  if (!crlf) return "log block: a line does not end in CR LF";
  if (lines.empty() || lines[0] != Header) return "log block: the header line differs";
  // Empty text already failed the header check, so lines.size() - 1 cannot wrap.
  if (lines.size() != static_cast<std::size_t>(recount_.SensorCount()) + 1)
    return "log block: " + std::to_string(lines.size() - 1) + " rows for " + std::to_string(recount_.SensorCount()) +
           " sensors";
  for (int s = 0; s < recount_.SensorCount(); ++s) {
    const std::string expected = ExpectedRow(s, tick, facts[s]);
    const std::string& row = lines[s + 1];
    // Names the first differing field and quotes both whole rows.
    if (row != expected)
      return "log row of " + SensorLabel(s, recount_.SensorSerial(s)) + ": " + FirstField(row, expected) +
             " differs: core '" + row + "', recount '" + expected + "'";
  }
  return "";
}

}  // namespace sim
