// Numbers in names by value, everything else as the list's text order, and a total
// order a sort can rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "traffic/core/NaturalOrder.h"

using namespace traffic;

namespace {

TEST(NaturalOrder, NumbersByValueTheRestAsText) {
  // Each pair: the first goes before the second.
  const std::pair<const char*, const char*> pairs[] = {
      {"Sensor 2", "Sensor 10"},
      {"sensor 9", "Sensor 10"},  // letters without case
      {"Tank 2 Level 10", "Tank 10 Level 2"},
      {"Tank 2 Level 2", "Tank 2 Level 10"},
      {"Room 7", "Room 7a"},                                        // shorter first
      {"Room 07", "Room 7"},                                        // equal values: the text order decides
      {"Room 99999999999999999999", "Room 100000000000000000000"},  // beyond 64 bits
      {"Hall 5", "Hall_5"},                                         // ' ' before '_' by code
      {"1", "A"},                                                   // digits before letters, as in the text order
      {"Z", "_1"},  // '_' after upper case letters, as in the text order
  };
  for (const auto& [first, second] : pairs) {
    EXPECT_LT(CompareNaturalText(first, second), 0) << first << " / " << second;
    EXPECT_GT(CompareNaturalText(second, first), 0) << first << " / " << second;
  }
  EXPECT_EQ(CompareNaturalText("Tank 10", "TANK 10"), 0);
  EXPECT_EQ(CompareNaturalText("", ""), 0);
}

TEST(NaturalOrder, SortsAMixedListTheWayATechnicianCounts) {
  std::vector<std::string> names = {"Sensor 10", "sensor 1", "Sensor 2", "Boiler",    "Sensor 02",
                                    "Sensor 1b", "10 Hall",  "9 Hall",   "Sensor 100"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareNaturalText(a, b) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"9 Hall", "10 Hall", "Boiler", "sensor 1", "Sensor 1b", "Sensor 02",
                                             "Sensor 2", "Sensor 10", "Sensor 100"}));
}

}  // namespace
