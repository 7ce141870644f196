// The walk test's logic: the walked sensors, the count of the last minute per path on
// the core's clock, the receptions as the core stores them and the rows of the file.
#include <gtest/gtest.h>

#include "CoreRig.h"
#include "SilentTrafficView.h"
#include "traffic/core/WalkTest.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
const toolkit::DateTime TenOClock = toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0);

// Repeater 0 stands for a direct path, as PathCaption's "direct" below shows.
WalkReception At(double seconds, int64_t serial, uint8_t entry = 3, char repeater = 'a') {
  WalkReception r;
  // DateTime counts days, so seconds are divided by SecondsPerDay: 60 s is 60/86400 of a day after
  // TenOClock.
  r.Time = TenOClock + seconds / toolkit::SecondsPerDay;
  r.SerialNumber = serial;
  r.EntryId = entry;
  r.EntryName = "Hall";
  r.Repeater = repeater;
  return r;
}

// Names the receptions the core reports as stored.
struct StoredView : SilentTrafficView {
  std::vector<int32_t> Stored;
  // Records each read index the core reports as stored, in order.
  void ReceptionStored(int32_t read) override { Stored.push_back(read); }
};
}  // namespace

TEST(WalkTest, TypedSerialNumbers) {
  struct Case {
    const char* text;
    std::vector<int64_t> serials;
    std::vector<std::string> refused;
  };
  // Hex with or without leading zeros is accepted, separated by commas, semicolons, spaces or
  // tabs. A repeat (0a1b2c) is dropped. Sixteen F's read as -1, so the 64 bits are taken as
  // signed. A word, seventeen digits and a 0x prefix are refused and listed as typed.
  const Case cases[] = {
      {"", {}, {}},
      {"00000000000A1B2C", {0xA1B2C}, {}},
      {" a1b2c, 7;8\t0a1b2c ", {0xA1B2C, 7, 8}, {}},  // each once, in the order typed
      {"FFFFFFFFFFFFFFFF", {-1}, {}},
      {"12 Tank 10000000000000000 0x5", {0x12}, {"Tank", "10000000000000000", "0x5"}},
  };
  for (const Case& c : cases) {
    const SerialNumberList list = ParseSerialNumbers(c.text);
    EXPECT_EQ(list.Serials, c.serials) << c.text;
    EXPECT_EQ(list.Refused, c.refused) << c.text;
  }
  // Each serial is padded to sixteen upper-case hex digits and joined by ", ", and the text parses
  // back to the same list, -1 included.
  EXPECT_EQ(SerialNumbersText({0xA1B2C, 7}), "00000000000A1B2C, 0000000000000007");
  EXPECT_EQ(ParseSerialNumbers(SerialNumbersText({0xA1B2C, -1})).Serials, (std::vector<int64_t>{0xA1B2C, -1}));
}

TEST(WalkTest, CountsTheLastMinutePerPathOfTheWalkedSensorsOnly) {
  WalkTest walk({0x100, 0x200});
  EXPECT_FALSE(walk.Hear(At(0, 0x300)).has_value()) << "not walked";
  // A path is serial, entry and repeater. The count is the receptions on that path within the last
  // minute, this one included.
  EXPECT_EQ(walk.Hear(At(0, 0x100)), 1);
  EXPECT_EQ(walk.Hear(At(10, 0x100)), 2);
  EXPECT_EQ(walk.Hear(At(20, 0x100, 3, 'b')), 1) << "another repeater is another path";
  EXPECT_EQ(walk.Hear(At(25, 0x100, 4, 0)), 1) << "another entry point, direct";
  EXPECT_EQ(walk.Hear(At(30, 0x200)), 1) << "another sensor through the same way";
  // On path 0x100/3/a, the receptions at 0, 10 and 59.9 s all lie within a minute.
  EXPECT_EQ(walk.Hear(At(59.9, 0x100)), 3);
  // A reception exactly 60 s old no longer counts, leaving 10, 59.9 and 60.
  EXPECT_EQ(walk.Hear(At(60, 0x100)), 3) << "the reception at 0 s is a minute old now";
  // Seven receptions of walked sensors; the one from 0x300 is not counted.
  EXPECT_EQ(walk.Heard(), 7);

  // At 85 s, only receptions after 25 s count. Path a keeps 59.9 and 60 (2), path b's 20 s drops
  // to 0, and 0x200's 30 s remains (1).
  const std::vector<WalkPathCount> counts = walk.Counts(TenOClock + 85 / toolkit::SecondsPerDay);
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[0].Path, (WalkPath{0x100, 3, 'a'}));
  EXPECT_EQ(counts[0].LastMinute, 2) << "59.9 and 60 s";
  EXPECT_EQ(counts[1].Path, (WalkPath{0x100, 3, 'b'}));
  EXPECT_EQ(counts[1].LastMinute, 0);
  EXPECT_EQ(counts[2].Path, (WalkPath{0x100, 4, 0}));
  EXPECT_EQ(counts[3].LastMinute, 1);
  EXPECT_EQ(walk.Counts(TenOClock + 600 / toolkit::SecondsPerDay)[0].LastMinute, 0);
}

TEST(WalkTest, TheClockSetBackForgetsTheSecondsAfterTheNewTime) {
  WalkTest walk({0x100});
  for (int s = 0; s < 50; s += 10) walk.Hear(At(s, 0x100));  // 0 .. 40 s
  // Hearing a time earlier than the latest drops the stored receptions after it.
  EXPECT_EQ(walk.Hear(At(15, 0x100)), 3) << "0, 10 and this one; 20 .. 40 s lie ahead";
  // The 30 s reception heard before was forgotten by the step above, so 0, 10, 15 and this one
  // make 4.
  EXPECT_EQ(walk.Hear(At(30, 0x100)), 4) << "30 s counted once";
  // Every stored reception is later than an hour back, so all are forgotten.
  EXPECT_EQ(walk.Hear(At(-3600, 0x100)), 1) << "an hour back";
}

TEST(WalkTest, ReceptionsAsTheCoreStoresAndReportsThem) {
  auto model = TrafficModel::Create();
  StoredView view;
  toolkit::ManualClock clock(TenOClock);
  TrafficCore core(*model, view, clock);
  core.ApplyReading(MakeReading(0x100, 3, 'a', 1, "Hall", "Tank"));
  // A reading with entry 255 and repeater '\0' is expected to come back with EntryId NoEntry and
  // no entry name.
  core.ApplyReading(MakeReading(0x200, 255, '\0', 2));
  // With the filter set, the Lobby reading is refused and never stored, so the view sees only
  // reads 0 and 1.
  core.EntryFilter = "Hall";
  core.ApplyReading(MakeReading(0x100, 4, 'a', 3, "Lobby"));  // refused: not stored
  ASSERT_EQ(view.Stored, (std::vector<int32_t>{0, 1}));

  const WalkReception first = ReceptionOf(*model, 0);
  EXPECT_EQ(first.Time, TenOClock);
  EXPECT_EQ(first.SerialNumber, 0x100);
  EXPECT_EQ(first.Name, "Tank");
  EXPECT_EQ(first.EntryId, 3);
  EXPECT_EQ(first.EntryName, "Hall");
  EXPECT_EQ(first.Repeater, 'a');
  const WalkReception direct = ReceptionOf(*model, 1);
  EXPECT_EQ(direct.Name, "");
  EXPECT_EQ(direct.EntryId, NoEntry);
  EXPECT_EQ(direct.EntryName, "");
  EXPECT_EQ(direct.Repeater, 0);
}

TEST(WalkTest, FileRowsWithNamesFitForASpreadsheet) {
  WalkReception r = At(5, 0xA1B2C);
  r.Name = "Tank \"3\", east";
  // Every text cell is quoted and inner quotes are doubled. The time is written as year/month/day
  // hour:minute:second, and the count stays unquoted.
  EXPECT_EQ(WalkCsvRow(r, 4), "\"2026/12/16 10:00:05\",\"00000000000A1B2C\",\"Tank \"\"3\"\", east\",\"Hall\",\"a\",4");
  struct Case {
    const char* name;
    const char* cell;
  };
  // A leading =, + , - or @ gets an apostrophe so a spreadsheet won't read the cell as a formula.
  // An = further in is left alone. BEL and DEL each become '?'.
  const Case cases[] = {{"=HYPERLINK(1)", "'=HYPERLINK(1)"},
                        {"+1", "'+1"},
                        {"-1", "'-1"},
                        {"@SUM", "'@SUM"},
                        {"a=b", "a=b"},
                        {"bell\a\x7f", "bell??"},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(CsvSafeText(c.name), c.cell) << c.name;
  r = At(5, 1, NoEntry, 0);
  r.EntryName.clear();
  // No entry name and repeater 0 give empty cells for name, entry and repeater.
  EXPECT_EQ(WalkCsvRow(r, 1), "\"2026/12/16 10:00:05\",\"0000000000000001\",\"\",\"\",\"\",1");
  r.Repeater = '@';
  // The repeater cell goes through the same apostrophe rule as names.
  EXPECT_NE(WalkCsvRow(r, 1).find(",\"'@\","), std::string::npos);
  EXPECT_EQ(PathCaption("Hall", 'a'), "Hall via a");
  EXPECT_EQ(PathCaption("Hall", 0), "Hall direct");
  EXPECT_EQ(PathCaption("", 0), "no entry direct");
}
