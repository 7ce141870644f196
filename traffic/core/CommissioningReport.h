#pragma once
// The commissioning report of a site as one HTML page: where the figures came from,
// the entry points and repeaters with their totals, the sensors with their counts and
// gaps, the silent ones, those on a single path, and the coverage matrix. Names come
// from radio lines, so every one is escaped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "traffic/core/SilenceDetector.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"

namespace traffic {

struct SilentSensor {
  uint16_t Sensor;
  int32_t Age;    // seconds since it was last heard; -1: no reception held (over 30 min)
  int32_t Limit;  // the age beyond which it counts as silent
};
// The silent sensors at now, in table order, by the silence alarm's rule (Factor 0,
// the alarm off: none).
std::vector<SilentSensor> SilentSensors(const TrafficModel& model, toolkit::DateTime now, const SilenceRule& rule = {});

struct ReportSource {
  toolkit::DateTime Written = toolkit::NeverTime;
  std::vector<std::string> From;  // the capture replayed or the links open, one a line
  SilenceRule Silence;            // the program's, from [Settings]
};

// Text with &, <, >, " and ' written as entities.
std::string HtmlEscape(std::string_view text);

// The whole page, in the program's 8-bit character set (declared in the page).
std::string CommissioningReportHtml(const TrafficModel& model, const ReportSource& source);

}  // namespace traffic
