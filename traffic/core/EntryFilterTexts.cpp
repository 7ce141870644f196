/*
 * Builds the texts shown for the entry filter. The confirmation question lists the model's current
 * counts, so the user sees what will be cleared. The title and status suffixes name the filter and
 * are empty when none is set.
 */
#include "traffic/core/EntryFilterTexts.h"

#include <vector>

namespace traffic {

namespace {

// The singular is used only for exactly 1: 0 gives "0 sensors" and 1 gives "1 sensor".
std::string Counted(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Only the last item gets " and " before it; four items give "a, b, c and d", and an empty
    // list gives "".
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::string EntryFilterQuestion(const std::string& filter, const TrafficModel& model) {
  const std::string ask = filter.empty() ? "Show readings from all entry points again?"
                                         : "Show only readings from entry point \"" + filter + "\"?";
  const std::string cleared = Listed({Counted(model.SensorCount, "sensor", "sensors"),
                                      Counted(model.ReadCount, "held reading", "held readings"),
                                      Counted(model.EntryCount, "entry point", "entry points"),
                                      Counted(model.RepeaterCount, "repeater", "repeaters")});
  return ask + "\n\nThis clears " + cleared +
         " from the sensor list and the device tree; every count starts again from zero. "
         "The log pane and the open links stay as they are.";
}

std::string EntryFilterTitle(const std::string& filter) {
  return filter.empty() ? std::string() : " (only entry point " + filter + ")";
}

std::string EntryFilterStatus(const std::string& filter) {
  return filter.empty() ? std::string() : "Only entry point: " + filter;
}

}  // namespace traffic
