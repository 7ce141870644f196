// Rows and header of the sensor history, built from a hand-filled model.
#include <gtest/gtest.h>

#include <cstring>

#include <memory>

#include "HandChain.h"
#include "traffic/core/HistoryRows.h"
#include "toolkit/DateTime.h"

using namespace traffic;

namespace {
// Fixed reference time; row gaps and expected clock texts are measured from it.
const toolkit::DateTime Now = toolkit::EncodeDateTime(2024, 3, 5, 14, 7, 9);

toolkit::DateTime SecondsBefore(double s) { return Now - s / toolkit::SecondsPerDay; }

// A model with two entry points ("Hall", "Name2") and the repeaters 'a', '!'.
class HistoryTest : public ::testing::Test {
 protected:
  // Readings name an entry and a repeater by index: entry 0 is "Hall", entry 1 is "Name2",
  // repeater 0 is 'a', repeater 1 is '!'.
  void SetUp() override {
    m = TrafficModel::Create();
    m->Entries[0] = {3, "Hall", -1, -1};
    m->Entries[1] = {7, "Name2", -1, -1};
    m->EntryCount = 2;
    m->Repeaters[0] = RepeaterRecord{};
    m->Repeaters[0].Id = 'a';
    m->Repeaters[1] = RepeaterRecord{};
    m->Repeaters[1].Id = '!';
    m->RepeaterCount = 2;
  }

  // BlankSensor resets slot i before the serial number, kind and name are set; the reference lets
  // a test change its payload later.
  SensorRecord& Sensor(uint16_t i, uint8_t kind, int64_t serNo, const char* name = "") {
    SensorRecord& s = BlankSensor(*m, i);
    s.SerialNumber = serNo;
    s.Kind = kind;
    std::strncpy(s.Name, name, sizeof s.Name);
    return s;
  }

  // Appends a reception of sensor i to its chain (oldest first).
  void Read(uint16_t i, toolkit::DateTime t, uint8_t entry, uint8_t repeater) {
    // Calls must come oldest first, since the chain is appended in call order.
    AppendToSensorChain(*m, i, t, entry, repeater);
  }

  std::unique_ptr<TrafficModel> m;
};

// Turns each row into its four texts so a whole table compares with one EXPECT_EQ.
std::vector<std::vector<std::string>> Cells(const std::vector<HistoryRow>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const HistoryRow& r : rows) out.push_back({r.At, r.Gap, r.Repeater, r.Entry});
  return out;
}
}  // namespace

// The newest row's gap runs to Now (14:07:09 - 14:06:59 = 10 s), the older one's to the next newer
// reading (30 s); entry 1 and repeater 0 show as "Name2" and "a".
TEST_F(HistoryTest, NewestFirstWithGapToTheNextNewer) {
  Sensor(0, 10, 0x1234, "Tank");
  Read(0, SecondsBefore(40), 0, 1);
  Read(0, SecondsBefore(10), 1, 0);
  const std::vector<std::vector<std::string>> want = {
      {"03/05 14:06:59", "10", "a", "Name2"},
      {"03/05 14:06:29", "30", "!", "Hall"},
  };
  EXPECT_EQ(Cells(HistoryRows(*m, m->Sensors[0], Now)), want);
}

// Index 255 leaves a cell empty: the newest reading (4 s before Now) has repeater 255 and entry 0,
// so "Hall" with no repeater; the older one, 1 s earlier, has entry 255.
TEST_F(HistoryTest, MissingRepeaterOrEntryLeavesTheCellEmpty) {
  Sensor(0, 10, 0x1234);
  Read(0, SecondsBefore(5), 255, 0);
  Read(0, SecondsBefore(4), 0, 255);
  const std::vector<std::vector<std::string>> want = {
      {"03/05 14:07:05", "4", "", "Hall"},
      {"03/05 14:07:04", "1", "a", ""},
  };
  EXPECT_EQ(Cells(HistoryRows(*m, m->Sensors[0], Now)), want);
}

// Sensor 1's reception sits between sensor 0's readings, yet each sensor gets only its own rows; a
// sensor with no readings gives no rows but still a header.
TEST_F(HistoryTest, OnlyTheSensorsOwnChainAndNoRowsWhenExpired) {
  Sensor(0, 10, 1);
  Sensor(1, 10, 2);
  Read(0, SecondsBefore(20), 0, 0);
  Read(1, SecondsBefore(15), 0, 0);
  Read(0, SecondsBefore(10), 0, 0);
  EXPECT_EQ(HistoryRows(*m, m->Sensors[0], Now).size(), 2u);
  EXPECT_EQ(HistoryRows(*m, m->Sensors[1], Now).size(), 1u);
  SensorRecord& expired = Sensor(2, 10, 3, "Gone");
  EXPECT_TRUE(HistoryRows(*m, expired, Now).empty());
  EXPECT_EQ(HistoryHeaderOf(expired).Name, "Gone");
}

TEST_F(HistoryTest, HeaderNameKindSerialAndLocator) {
  SensorRecord& plain = Sensor(0, 10, 1);
  const HistoryHeader h = HistoryHeaderOf(plain);
  EXPECT_EQ(h.Name, "");  // unnamed: empty, not the serial number
  EXPECT_EQ(h.SerialNumber, "0000000000000001");
  EXPECT_EQ(h.Kind, "Temperature");
  EXPECT_FALSE(h.HasLocator);

  struct Case {
    uint8_t byte4, byte5;
    const char* want;
  };
  // The locator value is (byte 4 & 3) * 16 + (byte 5 >> 4) and indexes an alphabet starting at
  // 'a': 0x00, 0x00 gives 0, 0x01, 0xA0 gives 26 ('!').
  const Case cases[] = {
      {0x00, 0x00, "Locator: a"}, {0x01, 0xA0, "Locator: !"},  // 16 + 10 = 26
      {0xFD, 0xF0, "Locator: ^"},                              // only the low two bits of byte 4 count: 31
      {0x02, 0x00, "Locator:  "},                              // 32: beyond the alphabet, one blank
      {0x03, 0xF0, "Locator:  "},                              // 63
  };
  // Kind 23 is the one kind here that carries a locator, read from payload bytes 4 and 5.
  SensorRecord& rep = Sensor(1, 23, 2, "Relay");
  for (const Case& c : cases) {
    rep.Payload[4] = c.byte4;
    rep.Payload[5] = c.byte5;
    const HistoryHeader r = HistoryHeaderOf(rep);
    EXPECT_TRUE(r.HasLocator);
    EXPECT_EQ(r.Kind, "RepeaterII");
    EXPECT_EQ(r.Locator, c.want);
  }
}

TEST_F(HistoryTest, PointsOldestFirstWithGapBeforeAndDuplicates) {
  Sensor(0, 10, 1);
  Read(0, SecondsBefore(60), 0, 0);
  Read(0, SecondsBefore(58), 0, 0);
  Read(0, SecondsBefore(10), 0, 0);
  // Two reads count as duplicates when they lie within three seconds, so the reading 2 s after the
  // first is marked and the one 48 s later is not.
  const auto dupWithinThree = [this](int32_t a, int32_t b) {
    return toolkit::SecondsDiff(m->Reads[a].Time, m->Reads[b].Time) <= 3;
  };
  const std::vector<HistoryPoint> p = HistoryPoints(*m, m->Sensors[0], dupWithinThree);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].GapBefore, -1);
  EXPECT_FALSE(p[0].Duplicate);
  EXPECT_EQ(p[1].GapBefore, 2);
  EXPECT_TRUE(p[1].Duplicate);
  EXPECT_EQ(p[2].GapBefore, 48);
  EXPECT_FALSE(p[2].Duplicate);
  // An empty predicate marks no reading as a duplicate, even the pair 2 s apart.
  EXPECT_FALSE(HistoryPoints(*m, m->Sensors[0], {})[1].Duplicate);
}
