// The model's tables: capacities, find/add, the serial index, slot lookup and clearing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "glbTraf.h"
#include "toolkit/DateTime.h"
#include "toolkit/OrderedTree.h"

namespace {
// Each test gets a fresh model on the heap, so no table contents carry over between tests.
std::unique_ptr<TTrafficModel> NewModel() { return std::make_unique<TTrafficModel>(); }

TEST(Model, EntriesUpToCapacity) {
  auto m = NewModel();
  uint8_t index = 0;
  for (int i = 0; i < MaxEntries; ++i) {
    // Ids 100 to 131 land in slots 0 to 31 in the order added.
    ASSERT_TRUE(m->AddEntry(static_cast<uint8_t>(100 + i), index));
    EXPECT_EQ(index, i);
  }
  EXPECT_FALSE(m->AddEntry(99, index));  // the 33rd
  EXPECT_FALSE(m->FindEntry(99, index));
  // A failed FindEntry sets the index to 255.
  EXPECT_EQ(index, 255);
  EXPECT_EQ(m->EntryCount, MaxEntries);
  // A new entry's name is "Name" plus its slot number counted from 1, and FirstRead -1 means it
  // has no read yet.
  EXPECT_STREQ(m->Entries[0].Name, "Name1");
  EXPECT_STREQ(m->Entries[31].Name, "Name32");
  EXPECT_EQ(m->Entries[31].Id, 131);
  EXPECT_EQ(m->Entries[31].FirstRead, -1);
  ASSERT_TRUE(m->FindEntry(131, index));
  EXPECT_EQ(index, 31);
}

TEST(Model, DuplicateIdsRefused) {
  auto m = NewModel();
  uint8_t e, r;
  uint16_t s;
  ASSERT_TRUE(m->AddEntry(3, e));
  EXPECT_FALSE(m->AddEntry(3, e));
  ASSERT_TRUE(m->AddRepeater('c', r));
  EXPECT_FALSE(m->AddRepeater('c', r));
  ASSERT_TRUE(m->AddSensor(2, 42, s));
  EXPECT_FALSE(m->AddSensor(2, 42, s));
  EXPECT_EQ(m->EntryCount, 1);
  EXPECT_EQ(m->RepeatCount, 1);
  EXPECT_EQ(m->SensorCount, 1);
}

TEST(Model, RepeatersUpToCapacity) {
  auto m = NewModel();
  uint8_t index;
  // Characters 33 to 96 fill all 64 slots; '~' (126) is a new id refused only because the table is
  // full.
  for (int i = 0; i < MaxRepeats; ++i) ASSERT_TRUE(m->AddRepeater(static_cast<char>(33 + i), index));
  EXPECT_FALSE(m->AddRepeater('~', index));  // the 65th
  EXPECT_EQ(m->RepeatCount, MaxRepeats);
  ASSERT_TRUE(m->FindRepeater(static_cast<char>(33 + 63), index));
  EXPECT_EQ(index, 63);
}

TEST(Model, SensorsUpToCapacityThroughTheIndex) {
  auto m = NewModel();
  uint16_t index;
  // Alternating signs and magnitudes: the index must order signed 64-bit keys.
  auto serial = [](int i) -> int64_t { return (i % 2 ? -1 : 1) * (int64_t{i} << 33) + i; };
  for (int i = 0; i < MaxSensors; ++i) ASSERT_TRUE(m->AddSensor(1, serial(i), index));
  EXPECT_FALSE(m->AddSensor(1, 123456789, index));  // the 2001st
  EXPECT_EQ(m->SensorCount, MaxSensors);
  // Every 97th sensor is looked up across the whole range and must be found at its insertion slot.
  for (int i = 0; i < MaxSensors; i += 97) {
    ASSERT_TRUE(m->FindSensor(serial(i), index));
    EXPECT_EQ(index, i);
  }
  EXPECT_FALSE(m->FindSensor(123456789, index));
  // A failed FindSensor sets the index to 65535.
  EXPECT_EQ(index, 65535);
  const TSensorRec& s = m->Sensors[5];
  // A new sensor starts with no last time, a zero count, no last read and no entries.
  EXPECT_EQ(s.Stats.LastTime, toolkit::NeverTime);
  EXPECT_EQ(s.Stats.Count, 0);
  EXPECT_EQ(s.LastRead, -1);
  EXPECT_EQ(s.EntryCnt, 0);
}

TEST(Model, ClearTablesFreesEverySlot) {
  auto m = NewModel();
  uint16_t index;
  for (int i = 0; i < MaxSensors; ++i) ASSERT_TRUE(m->AddSensor(1, i, index));
  std::strcpy(m->Sensors[0].Name, "Old");
  m->Sensors[0].Stats.Count = 7;
  // ClearTables returns every node of the serial index to its free list, so all MaxSensors slots
  // can be taken again.
  m->ClearTables();
  EXPECT_EQ(m->SensorCount, 0);
  EXPECT_EQ(m->SerNoIndex.FreeCount, MaxSensors);
  EXPECT_FALSE(m->FindSensor(0, index));
  // After clearing, the first add reuses slot 0 with an empty name, the given kind and zeroed
  // statistics.
  ASSERT_TRUE(m->AddSensor(3, 777, index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(m->Sensors[0].Name[0], '\0');
  EXPECT_EQ(m->Sensors[0].Kind, 3);
  EXPECT_EQ(m->Sensors[0].Stats.Count, 0);
  // The remaining slots also accept new sensors, proving the whole table was freed.
  for (int i = 1; i < MaxSensors; ++i) ASSERT_TRUE(m->AddSensor(1, 1000 + i, index));
}

TEST(Model, IndexOfId) {
  // Only the first count ids are searched, and the first match wins: 3 is found at 1, not 3. A
  // miss gives 255.
  const uint8_t ids[4] = {7, 3, 9, 3};
  EXPECT_EQ(IndexOfId(3, ids, 4), 1);
  EXPECT_EQ(IndexOfId(9, ids, 2), 255);  // beyond the slots in use
  EXPECT_EQ(IndexOfId(7, ids, 0), 255);
  EXPECT_EQ(IndexOfId(5, ids, 4), 255);
}

TEST(Model, TableSizesAreThisBuildsSizes) {
  const TTableSizes t = TableSizes();
  EXPECT_EQ(t.Entries, MaxEntries * sizeof(TEntryRec));
  EXPECT_EQ(t.Repeats, MaxRepeats * sizeof(TRepeatRec));
  EXPECT_EQ(t.Sensors, MaxSensors * sizeof(TSensorRec));
  EXPECT_EQ(t.NdSerNo, MaxSensors * sizeof(toolkit::TreeNode));
  EXPECT_EQ(t.Reads, MaxReads * sizeof(TReadRec));
}

TEST(Model, DisplayName) {
  auto m = NewModel();
  uint16_t s;
  ASSERT_TRUE(m->AddSensor(1, 0x1A, s));
  // An empty name shows the serial as sixteen upper-case hex digits.
  EXPECT_EQ(DisplayName(m->Sensors[s]), "000000000000001A");
  std::memset(m->Sensors[s].Name, 'x', SensorNameWidth);  // full field, no terminator
  // A name that fills the field with no terminator is read as exactly SensorNameWidth characters.
  EXPECT_EQ(DisplayName(m->Sensors[s]), std::string(SensorNameWidth, 'x'));
}
}  // namespace
