// Applying readings of known records and ticking allocates nothing: the model path runs
// on fixed tables only. Counted by replacing the global allocation functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CoreRig.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
TEST(NoAllocation, ReadingsAndTicksOfKnownRecords) {
  CoreRig rig;
  rig.View.RecordCalls = false;
  // First hearing of every record (allowed to allocate: names, view bookkeeping).
  std::vector<std::string> entryNames, sensorNames;  // the readings view them
  for (int i = 0; i < 50; ++i) {
    entryNames.push_back("Hall " + std::to_string(i % 4));
    sensorNames.push_back("A sensor name longer than the SSO " + std::to_string(i));
  }
  std::vector<Reading> readings;
  for (int i = 0; i < 50; ++i) {
    readings.push_back(MakeReading(i, static_cast<uint8_t>(i % 4), RepeaterLetters[i % 8], static_cast<uint16_t>(i),
                                   entryNames[i], sensorNames[i]));
  }
  for (const Reading& r : readings) rig.Core.ApplyReading(r);
  rig.Advance(1801);
  rig.Core.ExpiryTick();
  // One more round lets the fake view size its own ageing record.
  for (const Reading& r : readings) rig.Core.ApplyReading(r);
  rig.Core.ExpiryTick();

  const long before = allocations.load();
  for (int round = 0; round < 20; ++round) {
    for (const Reading& r : readings) {
      rig.Advance(2.0);  // 100 s a round: the later rounds expire the early ones
      rig.Core.ApplyReading(r);
    }
    rig.Core.ExpiryTick();
  }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_LT(rig.Model.ReadCount, 1050u);  // expiry ran inside the counted stretch
}
}  // namespace
