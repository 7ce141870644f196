// The model's tables: capacities, find/add, the serial index, slot lookup and clearing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"
#include "toolkit/OrderedTree.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
std::unique_ptr<TrafficModel> NewModel() { return TrafficModel::Create(); }

// Indexes are handed out in order, and default names are "Name" plus the 1-based index. FirstRead
// of -1 marks an entry with no reception. The refused 33rd id cannot be found afterwards.
TEST(Model, EntriesUpToCapacity) {
  auto m = NewModel();
  for (int i = 0; i < MaxEntries; ++i) {
    const std::optional<uint8_t> index = m->AddEntry(static_cast<uint8_t>(100 + i));
    ASSERT_TRUE(index);
    EXPECT_EQ(*index, i);
  }
  EXPECT_FALSE(m->AddEntry(99));  // the 33rd
  EXPECT_FALSE(m->FindEntry(99));
  EXPECT_EQ(m->EntryCount, MaxEntries);
  EXPECT_STREQ(m->Entries[0].Name, "Name1");
  EXPECT_STREQ(m->Entries[31].Name, "Name32");
  EXPECT_EQ(m->Entries[31].Id, 131);
  EXPECT_EQ(m->Entries[31].FirstRead, -1);
  EXPECT_EQ(m->FindEntry(131), 31);
}

// Adding an id a second time returns nothing and leaves each count unchanged.
TEST(Model, DuplicateIdsRefused) {
  auto m = NewModel();
  ASSERT_TRUE(m->AddEntry(3));
  EXPECT_FALSE(m->AddEntry(3));
  ASSERT_TRUE(m->AddRepeater('c'));
  EXPECT_FALSE(m->AddRepeater('c'));
  ASSERT_TRUE(m->AddSensor(2, 42));
  EXPECT_FALSE(m->AddSensor(2, 42));
  EXPECT_EQ(m->EntryCount, 1);
  EXPECT_EQ(m->RepeaterCount, 1);
  EXPECT_EQ(m->SensorCount, 1);
}

TEST(Model, RepeatersUpToCapacity) {
  auto m = NewModel();
  // Ids 33 to 96 fill all MaxRepeaters records.
  for (int i = 0; i < MaxRepeaters; ++i) ASSERT_TRUE(m->AddRepeater(static_cast<char>(33 + i)));
  EXPECT_FALSE(m->AddRepeater('~'));  // the 65th
  EXPECT_EQ(m->RepeaterCount, MaxRepeaters);
  EXPECT_EQ(m->FindRepeater(static_cast<char>(33 + 63)), 63);
}

TEST(Model, SensorsUpToCapacityThroughTheIndex) {
  auto m = NewModel();
  // Alternating signs and magnitudes: the index must order signed 64-bit keys.
  auto serial = [](int i) -> int64_t { return (i % 2 ? -1 : 1) * (int64_t{i} << 33) + i; };
  for (int i = 0; i < MaxSensors; ++i) ASSERT_TRUE(m->AddSensor(1, serial(i)));
  EXPECT_FALSE(m->AddSensor(1, 123456789));  // the 2001st
  EXPECT_EQ(m->SensorCount, MaxSensors);
  // Every 97th sensor is found at its insertion index.
  for (int i = 0; i < MaxSensors; i += 97) EXPECT_EQ(m->FindSensor(serial(i)), i);
  EXPECT_FALSE(m->FindSensor(123456789));
  const SensorRecord& s = m->Sensors[5];
  EXPECT_EQ(s.Stats.LastTime, toolkit::NeverTime);
  EXPECT_EQ(s.Stats.Count, 0);
  EXPECT_EQ(s.LastRead, -1);
  EXPECT_EQ(s.EntryCount, 0);
}

// ClearTables returns every index node to the free list. A reused slot starts with an empty name
// and zero counts, and all MaxSensors sensors can be added again.
TEST(Model, ClearTablesFreesEverySlot) {
  auto m = NewModel();
  for (int i = 0; i < MaxSensors; ++i) ASSERT_TRUE(m->AddSensor(1, i));
  std::strcpy(m->Sensors[0].Name, "Old");
  m->Sensors[0].Stats.Count = 7;
  m->ClearTables();
  EXPECT_EQ(m->SensorCount, 0);
  EXPECT_EQ(m->SerialIndex.FreeCount, MaxSensors);
  EXPECT_FALSE(m->FindSensor(0));
  EXPECT_EQ(m->AddSensor(3, 777), 0);
  EXPECT_EQ(m->Sensors[0].Name[0], '\0');
  EXPECT_EQ(m->Sensors[0].Kind, 3);
  EXPECT_EQ(m->Sensors[0].Stats.Count, 0);
  for (int i = 1; i < MaxSensors; ++i) ASSERT_TRUE(m->AddSensor(1, 1000 + i));
}

// IndexOfId returns the first match, so 3 is found at index 1. It looks only at the first n ids
// and returns 255 when nothing matches.
TEST(Model, IndexOfId) {
  const uint8_t ids[4] = {7, 3, 9, 3};
  EXPECT_EQ(IndexOfId(3, ids, 4), 1);
  EXPECT_EQ(IndexOfId(9, ids, 2), 255);  // beyond the slots in use
  EXPECT_EQ(IndexOfId(7, ids, 0), 255);
  EXPECT_EQ(IndexOfId(5, ids, 4), 255);
}

// Each size is the table's capacity times its record size.
TEST(Model, TableSizesAreThisBuildsSizes) {
  const TableSizes t = ModelTableSizes();
  EXPECT_EQ(t.Entries, MaxEntries * sizeof(EntryRecord));
  EXPECT_EQ(t.Repeaters, MaxRepeaters * sizeof(RepeaterRecord));
  EXPECT_EQ(t.Sensors, MaxSensors * sizeof(SensorRecord));
  EXPECT_EQ(t.SerialIndexNodes, MaxSensors * sizeof(toolkit::TreeNode));
  EXPECT_EQ(t.Reads, MaxReads * sizeof(ReadRecord));
}

// An empty name shows the serial as 16 uppercase hex digits. A full-width name with no terminator
// shows all SensorNameWidth characters.
TEST(Model, DisplayName) {
  auto m = NewModel();
  const uint16_t s = m->AddSensor(1, 0x1A).value();
  EXPECT_EQ(DisplayName(m->Sensors[s]), "000000000000001A");
  std::memset(m->Sensors[s].Name, 'x', SensorNameWidth);  // full field, no terminator
  EXPECT_EQ(DisplayName(m->Sensors[s]), std::string(SensorNameWidth, 'x'));
}
}  // namespace
