// What the sensor list tells besides its cells: header tooltips, the sort indicator's
// direction and the rows copied as comma-separated text.
#include <gtest/gtest.h>

#include <string>

#include "traffic/core/SensorListHints.h"
#include "traffic/core/SensorRowsCsv.h"

using namespace traffic;

TEST(SensorListHints, IndicatorFollowsTheValuesDownTheListAfterEachClick) {
  // First click on each column from the start state, then a second click on it.
  struct Case {
    SensorColumn column;
    bool firstAscending;  // values grow down the list after the first click
  };
  const Case cases[] = {
      {SensorColumn::Sensor, false},  // the start state is Sensor A to Z: a click reverses it
      {SensorColumn::Kind, true},           {SensorColumn::Count, false}, {SensorColumn::Duplicates, false},
      {SensorColumn::RunningAverage, true}, {SensorColumn::Age, false},  // longest silent (largest age) on top
  };
  EXPECT_TRUE(SortsAscending(SortState{})) << "start: Sensor A to Z";
  for (const Case& k : cases) {
    SortState state;
    state.ColumnClick(k.column);
    EXPECT_EQ(SortsAscending(state), k.firstAscending) << ColumnIndex(k.column);
    state.ColumnClick(k.column);
    EXPECT_EQ(SortsAscending(state), !k.firstAscending) << ColumnIndex(k.column);
  }
}

TEST(SensorListHints, EveryHeaderSaysWhatItCountsAndInWhichUnit) {
  const char* units[] = {"serial number", "type code", "Packets", "Packets", "seconds", "Seconds"};
  for (int c = 0; c < SensorColumnCount; ++c) {
    const std::string tip = ColumnToolTip(*ColumnAt(c));
    EXPECT_NE(tip.find(units[c]), std::string::npos) << tip;
  }
  EXPECT_NE(std::string(MarkToolTip).find("marked type code"), std::string::npos);
}

TEST(SensorRowsCsv, HeaderThenOneLinePerRowWithTextsQuoted) {
  SensorRow plain;
  plain.Texts = {"Tank 1", "Temperature", "12", "1", "30.50", "4"};
  SensorRow odd;
  odd.Texts = {"Say \"hi\", twice", "Unknown", "0", "0", "0.00", ""};
  EXPECT_EQ(SensorRowsCsv({plain, odd}),
            "Sensor,Kind,Count,Duplicates,Run Avg,Age\n"
            "\"Tank 1\",\"Temperature\",12,1,30.50,4\n"
            "\"Say \"\"hi\"\", twice\",\"Unknown\",0,0,0.00,\n");
  EXPECT_EQ(SensorRowsCsv({}), "Sensor,Kind,Count,Duplicates,Run Avg,Age\n");
}
