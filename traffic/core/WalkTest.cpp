/*
 * Counts, for each path, the receptions of walked sensors in the last WalkWindowSec seconds, and
 * builds the walk's texts. Each path keeps a ring of 60 one-second slots, indexed by the second
 * modulo the window. A slot that holds an older second is reset when it is reused. CountAt adds up
 * only slots younger than the window, so stale slots never need clearing on a timer. Serial lists
 * are parsed from typed hex, and rows are quoted for the CSV file.
 */
#include "traffic/core/WalkTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/Text.h"
#include "traffic/core/CsvText.h"
#include "traffic/core/NameText.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {
// Marks an empty slot and the state before any reception; every real second compares above it.
constexpr int64_t NoSecond = std::numeric_limits<int64_t>::min();
// Sixteen hex digits fill 64 bits; the cast to int64_t turns values with the top bit set negative.
constexpr std::size_t MaxSerialDigits = 16;
constexpr std::string_view SerialSeparators = " \t\r\n,;";
const char* const WalkTimePattern = "yyyy/mm/dd hh:nn:ss";

int64_t SecondOf(toolkit::DateTime t) {
  // A hair above the exact value: 10:00:00 stored as 9:59:59.99999 stays 10:00:00.
  return static_cast<int64_t>(std::floor(t * toolkit::SecondsPerDay + 1e-4));
}

// Empty words, words over 16 characters and words with any non-hex character are refused, so
// "0x1A" fails on the 'x'. "1A" gives 26.
std::optional<int64_t> HexSerial(std::string_view word) {
  if (word.empty() || word.size() > MaxSerialDigits) return std::nullopt;
  uint64_t value = 0;
  for (const char c : word) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return static_cast<int64_t>(value);
}
}  // namespace

const char* const WalkCsvHeader = "Time,Serial,Name,Entry,Repeater,Count";

WalkReception ReceptionOf(const TrafficModel& model, int32_t read) {
  const ReadRecord& x = model.Reads[read];
  const SensorRecord& sensor = model.Sensors[x.Sensor];
  WalkReception r;
  r.Time = x.Time;
  r.SerialNumber = sensor.SerialNumber;
  r.Name = toolkit::FieldText(sensor.Name, SensorNameWidth);
  if (x.Entry != NoEntry) {
    r.EntryId = model.Entries[x.Entry].Id;
    r.EntryName = toolkit::FieldText(model.Entries[x.Entry].Name, EntryNameWidth);
  }
  if (x.Repeater != NoRepeater) r.Repeater = model.Repeaters[x.Repeater].Id;
  return r;
}

// Example: "1a, 1A;zz zz" gives Serials {26} and Refused {"zz", "zz"}. Repeated serials are
// dropped, but repeated refused words are kept.
SerialNumberList ParseSerialNumbers(std::string_view text) {
  SerialNumberList list;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(SerialSeparators, at);
    if (start == std::string_view::npos) break;
    // find_first_of returns npos when the last word runs to the end of the text; min clamps that
    // to the text's size.
    const std::size_t end = std::min(text.find_first_of(SerialSeparators, start), text.size());
    const std::string_view word = text.substr(start, end - start);
    at = end;
    const std::optional<int64_t> serial = HexSerial(word);
    if (!serial) {
      list.Refused.emplace_back(word);
    } else if (std::find(list.Serials.begin(), list.Serials.end(), *serial) == list.Serials.end()) {
      list.Serials.push_back(*serial);
    }
  }
  return list;
}

std::string SerialNumbersText(const std::vector<int64_t>& serials) {
  std::string text;
  for (const int64_t serial : serials) {
    if (!text.empty()) text += ", ";
    text += SerialNumberText(serial);
  }
  return text;
}

// ---- the walk ----

WalkTest::WalkTest(std::vector<int64_t> serials) : serials_(std::move(serials)), newest_(NoSecond) {}

bool WalkTest::Walks(int64_t serial) const {
  return std::find(serials_.begin(), serials_.end(), serial) != serials_.end();
}

std::optional<int32_t> WalkTest::Hear(const WalkReception& reception) {
  if (!Walks(reception.SerialNumber)) return std::nullopt;
  const int64_t second = SecondOf(reception.Time);
  // The newer slots must go. Example: slot 40 holds second 100, then the clock goes back to 50.
  // When second 100 comes round again, At equals second, so slot 40 would add to the old count
  // instead of starting afresh.
  if (second < newest_) {
    for (PathState& state : paths_)
      for (Second& s : state.Seconds)
        if (s.At > second) s = {NoSecond, 0};
  }
  newest_ = second;
  PathState& state = StateOf({reception.SerialNumber, reception.EntryId, reception.Repeater});
  state.EntryName = reception.EntryName;
  // The double modulo keeps the index in 0..59 for seconds before the origin: -1 maps to slot 59.
  Second& slot = state.Seconds[static_cast<std::size_t>(((second % WalkWindowSec) + WalkWindowSec) % WalkWindowSec)];
  // The slot last held a second at least a window earlier, so its count starts over.
  if (slot.At != second) slot = {second, 0};
  ++slot.Count;
  ++heard_;
  return CountAt(state, second);
}

// A linear search; paths are created in the order they are first heard, which is the order Counts
// reports.
WalkTest::PathState& WalkTest::StateOf(const WalkPath& path) {
  for (PathState& state : paths_)
    if (state.Path == path) return state;
  PathState& state = paths_.emplace_back();
  state.Path = path;
  state.Seconds.fill({NoSecond, 0});
  return state;
}

// A slot counts only when its age is in 0..59 seconds. Slots dated after now, or a full window or
// more before it, add nothing.
int32_t WalkTest::CountAt(const PathState& state, int64_t now) {
  int32_t count = 0;
  for (const Second& s : state.Seconds) {
    if (s.At == NoSecond) continue;
    const int64_t age = now - s.At;
    if (age >= 0 && age < WalkWindowSec) count += s.Count;
  }
  return count;
}

// now may lie past the newest reception, so a path unheard for 60 seconds reports 0.
std::vector<WalkPathCount> WalkTest::Counts(toolkit::DateTime now) const {
  std::vector<WalkPathCount> counts;
  counts.reserve(paths_.size());
  const int64_t second = SecondOf(now);
  for (const PathState& state : paths_) counts.push_back({state.Path, state.EntryName, CountAt(state, second)});
  return counts;
}

// ---- texts ----

std::string PathCaption(const std::string& entryName, char repeater) {
  const std::string entry = entryName.empty() ? std::string("no entry") : entryName;
  // A repeater of 0 means the reception came straight to the entry point.
  if (repeater == 0) return entry + " direct";
  return entry + " via " + repeater;
}

std::string CsvSafeText(std::string_view text) {
  std::string safe;
  safe.reserve(text.size() + 1);
  // The reserve makes room for the one apostrophe that can be added in front.
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) safe += '\'';
  for (const char c : text) safe += StoredNameChar(c);
  return safe;
}

std::string WalkCsvRow(const WalkReception& reception, int32_t count) {
  // A direct reception gets an empty field rather than a NUL character in the row.
  const std::string repeater = reception.Repeater ? std::string(1, reception.Repeater) : std::string();
  return CsvQuote(toolkit::FormatDateTime(WalkTimePattern, reception.Time)) + ',' +
         CsvQuote(SerialNumberText(reception.SerialNumber)) + ',' + CsvQuote(CsvSafeText(reception.Name)) + ',' +
         CsvQuote(CsvSafeText(reception.EntryName)) + ',' + CsvQuote(CsvSafeText(repeater)) + ',' +
         std::to_string(count);
}

}  // namespace traffic
