// The coverage matrix: which entry points and repeaters each sensor was heard through in
// the last 10 minutes, and the sensors that hang on one device.
#include <gtest/gtest.h>

#include <string>

#include "CoreRig.h"
#include "traffic/core/Coverage.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {

CoverageMatrix Coverage(CoreRig& rig) { return ComputeCoverage(rig.Model, rig.Clock.Now()); }

TEST(Coverage, PathsOfEachSensor) {
  CoreRig rig;
  // Sensor 1 reaches both entry points directly; sensor 2 only through repeater a into
  // entry 1; sensor 3 directly and through a, into entry 2.
  rig.Apply(1, 1);
  rig.Apply(2, 1, 'a');
  rig.Advance(20);
  rig.Apply(1, 2, '\0', 0x1111);
  const toolkit::DateTime second = rig.Clock.Now();
  rig.Apply(2, 1, 'a', 0x2222);
  rig.Apply(3, 2, 'a');
  rig.Apply(3, 2);
  rig.Advance(5);

  const CoverageMatrix m = Coverage(rig);
  ASSERT_EQ(m.Rows.size(), 3u);
  ASSERT_EQ(m.EntryCount, 2);
  ASSERT_EQ(m.RepeaterCount, 1);

  EXPECT_EQ(m.Entry(0, 0).Count, 1);
  EXPECT_EQ(m.Entry(0, 1).Count, 1);
  EXPECT_EQ(m.Direct(0).Count, 2);
  EXPECT_EQ(m.Rows[0].Heard.Count, 2);
  EXPECT_EQ(m.Rows[0].Heard.LastTime, second);
  EXPECT_EQ(m.Rows[0].Paths, 2);
  EXPECT_FALSE(m.Rows[0].OnlyThrough.Any());

  EXPECT_EQ(m.Repeater(1, 0).Count, 2);
  EXPECT_EQ(m.Repeater(1, 0).LastTime, second);
  EXPECT_EQ(m.Direct(1).Count, 0);
  EXPECT_EQ(m.Entry(1, 1).Count, 0);
  EXPECT_EQ(m.Rows[1].Paths, 1);
  EXPECT_EQ(m.Rows[1].OnlyThrough.Repeater, 0);
  EXPECT_EQ(m.Rows[1].OnlyThrough.Entry, 0);
  EXPECT_EQ(SinglePathText(rig.Model, m.Rows[1].OnlyThrough), "Repeater a, Entry Name1");

  // Two ways into one entry point: that entry point is its single path, not the repeater.
  EXPECT_EQ(m.Rows[2].Paths, 2);
  EXPECT_EQ(m.Rows[2].OnlyThrough.Repeater, NoRepeater);
  EXPECT_EQ(m.Rows[2].OnlyThrough.Entry, 1);
  EXPECT_EQ(m.SinglePathCount(), 2u);

  EXPECT_EQ(PathCellText(m.Repeater(1, 0)), "2 (" + toolkit::FormatDateTime("hh:nn:ss", second) + ")");
  EXPECT_EQ(PathCellText(m.Entry(1, 1)), "");
}

// With one entry point there is no other to fall back on: only a repeater counts.
TEST(Coverage, OneEntryPointIsNoSinglePath) {
  CoreRig rig;
  rig.Apply(1, 1);
  rig.Apply(2, 1, 'b');
  const CoverageMatrix m = Coverage(rig);
  EXPECT_FALSE(m.Rows[0].OnlyThrough.Any());
  EXPECT_EQ(m.Rows[1].OnlyThrough.Repeater, 0);
  EXPECT_EQ(m.Rows[1].OnlyThrough.Entry, NoEntry);
  EXPECT_EQ(SinglePathText(rig.Model, m.Rows[1].OnlyThrough), "Repeater b");
}

// The device tree's rule: exactly 600 s old still counts; the walk stops at the first
// older reception.
TEST(Coverage, TenMinuteWindowIsInclusive) {
  struct Case {
    double age;
    int heard;
  };
  for (const Case c : {Case{599, 2}, Case{600, 2}, Case{600.001, 1}, Case{601, 1}}) {
    SCOPED_TRACE(c.age);
    CoreRig rig;
    rig.Apply(1, 1, 'a');
    rig.Advance(c.age - 100);
    rig.Apply(1, 1, 'a', 0x2222);
    rig.Advance(100);
    const CoverageMatrix m = Coverage(rig);
    EXPECT_EQ(m.Rows[0].Heard.Count, c.heard);
    EXPECT_EQ(m.Repeater(0, 0).Count, c.heard);
    EXPECT_EQ(m.Entry(0, 0).Count, c.heard);
  }
}

TEST(Coverage, DroppedReceptionsLeaveTheMatrix) {
  CoreRig rig;
  rig.Apply(1, 1, 'a');
  rig.Apply(1, 2);
  // The ring's overwrite takes sensor 1's oldest reception, the one through a.
  rig.View.RecordCalls = false;
  constexpr int Others = MaxSensors - 1;  // short chains keep the recomputes cheap
  for (int i = 0; i < MaxReads - 1; ++i) rig.Apply(5000 + i % Others, 2);
  CoverageMatrix m = Coverage(rig);
  EXPECT_EQ(m.Repeater(0, 0).Count, 0);
  EXPECT_EQ(m.Entry(0, 0).Count, 0);
  EXPECT_EQ(m.Entry(0, 1).Count, 1);
  EXPECT_EQ(m.Rows[0].Paths, 1);
  EXPECT_EQ(m.Rows[0].OnlyThrough.Entry, 1);

  // Expired, a sensor stays as a row heard through nothing.
  rig.Advance(1801);
  rig.Core.ExpiryTick();
  m = Coverage(rig);
  ASSERT_EQ(m.Rows.size(), std::size_t{MaxSensors});
  EXPECT_EQ(m.Rows[0].Heard.Count, 0);
  EXPECT_EQ(m.Rows[0].Paths, 0);
  EXPECT_EQ(m.SinglePathCount(), 0u);
}

TEST(Coverage, CsvHasAPairOfColumnsPerPath) {
  CoreRig rig;
  rig.Apply(MakeReading(0x2A, 3, 'c', 0x1234, "Hall, \"east\"", "Tank"));
  const toolkit::DateTime t = rig.Clock.Now();
  const std::string time = toolkit::FormatDateTime("mm/dd/yy hh:nn:ss", t);
  EXPECT_EQ(CoverageCsv(rig.Model, Coverage(rig)),
            "Sensor,Name,Kind,Count,Last Heard,Paths,Only Through,"
            "\"Entry Hall, \"\"east\"\" Count\",\"Entry Hall, \"\"east\"\" Last Heard\","
            "\"Repeater c Count\",\"Repeater c Last Heard\",\"Direct Count\",\"Direct Last Heard\"\r\n"
            "000000000000002A,\"Tank\",\"" +
                std::string(KindName(2)) + "\",1," + time + ",1,\"Repeater c\",1," + time + ",1," + time + ",0,\r\n");
}

}  // namespace
