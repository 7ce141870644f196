// What the window says before and after changing the entry filter.
#include <gtest/gtest.h>

#include <memory>

#include "CoreRig.h"
#include "traffic/core/EntryFilterTexts.h"

using namespace traffic;

// The counts come from the model: sensors 0x100 and 0x101, three readings because the third has a
// new CRC, entries 1 and 2, and repeaters a and b.
TEST(EntryFilterTexts, TheQuestionNamesTheFilterAndEverythingCleared) {
  CoreRig rig;
  rig.Apply(MakeReading(0x100, 1, 'a', 1, "Hall"));
  rig.Apply(MakeReading(0x101, 2, 'b', 2, "Yard"));
  rig.Apply(MakeReading(0x101, 2, 'b', 3, "Yard"));
  EXPECT_EQ(EntryFilterQuestion("Hall", rig.Model),
            "Show only readings from entry point \"Hall\"?\n\n"
            "This clears 2 sensors, 3 held readings, 2 entry points and 2 repeaters from the "
            "sensor list and the device tree; every count starts again from zero. The log pane "
            "and the open links stay as they are.");

  // The counts are set directly on a bare model to check that the singular forms are used when
  // each count is 1. An empty filter name asks to return to all entry points.
  auto one = TrafficModel::Create();
  one->SensorCount = 1;
  one->ReadCount = 1;
  one->EntryCount = 1;
  one->RepeaterCount = 1;
  const std::string all = EntryFilterQuestion("", *one);
  EXPECT_EQ(all.substr(0, all.find('\n')), "Show readings from all entry points again?");
  EXPECT_NE(all.find("1 sensor, 1 held reading, 1 entry point and 1 repeater from"), std::string::npos) << all;
}

TEST(EntryFilterTexts, TitleAndStatusShowTheFilterOnlyWhenSet) {
  EXPECT_EQ(EntryFilterTitle("Hall 1"), " (only entry point Hall 1)");
  EXPECT_EQ(EntryFilterStatus("Hall 1"), "Only entry point: Hall 1");
  // An empty name means no filter, so both the title and the status texts are empty.
  EXPECT_EQ(EntryFilterTitle(""), "");
  EXPECT_EQ(EntryFilterStatus(""), "");
}
