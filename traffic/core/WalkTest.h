#pragma once
// The walk test: an installer carries chosen sensors around the site and watches by
// which path (entry point, repeater) each reception arrives and how many per minute.
// This is the walk's logic without a window: which sensors are walked, the count of
// the last minute per path on the core's clock, and the rows of the walk's file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/DateTime.h"
#include "traffic/core/TrafficModel.h"

namespace traffic {

// Per-minute counts look back this far.
constexpr int WalkWindowSec = 60;

// One stored reception, as the walk shows and records it.
struct WalkReception {
  toolkit::DateTime Time = toolkit::NeverTime;
  int64_t SerialNumber = 0;
  std::string Name;           // the sensor's name; "" when unnamed
  uint8_t EntryId = NoEntry;  // the entry number; NoEntry when none
  std::string EntryName;
  char Repeater = 0;  // the repeater letter; 0 when it came direct
};

// Reception `read` of the ring.
[[nodiscard]] WalkReception ReceptionOf(const TrafficModel& model, int32_t read);

// The way one sensor's receptions come in.
struct WalkPath {
  int64_t SerialNumber;
  uint8_t EntryId;
  char Repeater;
  bool operator==(const WalkPath&) const = default;
};

struct WalkPathCount {
  WalkPath Path;
  std::string EntryName;  // as the latest reception named it
  int32_t LastMinute;     // receptions in the last WalkWindowSec seconds
};

// Serial numbers typed by the user: 1 to 16 hex digits each, separated by blanks,
// commas or semicolons. Each is taken once, in the order typed.
struct SerialNumberList {
  std::vector<int64_t> Serials;
  std::vector<std::string> Refused;  // the words that are not serial numbers
};
[[nodiscard]] SerialNumberList ParseSerialNumbers(std::string_view text);
// The list as the user would type it: serial-number texts with ", " between them.
[[nodiscard]] std::string SerialNumbersText(const std::vector<int64_t>& serials);

class WalkTest {
 public:
  explicit WalkTest(std::vector<int64_t> serials = {});

  [[nodiscard]] const std::vector<int64_t>& Serials() const { return serials_; }
  [[nodiscard]] bool Walks(int64_t serial) const;
  // Counts a reception of a walked sensor and returns its path's count of the last
  // minute with it; nullopt for a sensor not walked. A reception dated before the
  // newest one (the clock set back) forgets the seconds after it.
  std::optional<int32_t> Hear(const WalkReception& reception);
  // Every path heard so far, in the order first heard, with its count at now.
  [[nodiscard]] std::vector<WalkPathCount> Counts(toolkit::DateTime now) const;
  // Receptions of walked sensors heard in the whole walk.
  [[nodiscard]] int64_t Heard() const { return heard_; }

 private:
  struct Second {
    int64_t At;  // whole seconds since the date-time origin
    int32_t Count;
  };
  struct PathState {
    WalkPath Path;
    std::string EntryName;
    std::array<Second, WalkWindowSec> Seconds;
  };
  PathState& StateOf(const WalkPath& path);
  static int32_t CountAt(const PathState& state, int64_t now);

  std::vector<int64_t> serials_;
  std::vector<PathState> paths_;
  int64_t newest_;
  int64_t heard_ = 0;
};

// A path as the window names it: "Hall via a", "Hall direct".
[[nodiscard]] std::string PathCaption(const std::string& entryName, char repeater);

// The walk's comma-separated file: a header, then a row per reception.
extern const char* const WalkCsvHeader;  // "Time,Serial,Name,Entry,Repeater,Count"
[[nodiscard]] std::string WalkCsvRow(const WalkReception& reception, int32_t count);
// A name fit for a spreadsheet cell: control characters as '?', and a leading
// character a spreadsheet would take for a formula (= + - @) behind an apostrophe.
[[nodiscard]] std::string CsvSafeText(std::string_view text);

}  // namespace traffic
