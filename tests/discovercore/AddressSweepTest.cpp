// Sweeps over address ranges: the count and last probe follow from the probing rule
// (host number 0 skipped, the end mark never probed), ranges follow each other, and a
// round ends with one empty step before the next begins.
#include <gtest/gtest.h>

#include "discover/core/AddressSweep.h"
#include "discover/core/DiscoveryProtocol.h"

using namespace discover;

namespace {

// The probes of a range, step by step as the sweep timer makes them.
std::vector<uint32_t> Walk(const SweepRange& range) {
  std::vector<uint32_t> probes;
  for (uint64_t a = range.Start; NextSweepAddress(a) <= range.EndMark; a = NextSweepAddress(a))
    probes.push_back(static_cast<uint32_t>(a));
  return probes;
}

std::vector<std::string> Round(AddressSweep& sweep) {
  std::vector<std::string> probes;
  while (const std::optional<uint32_t> a = sweep.Next()) probes.push_back(Ipv4ToText(*a));
  return probes;
}

uint32_t A(const char* text) { return TextToIpv4(text); }

}  // namespace

TEST(AddressSweep, CountAndLastProbeMatchTheWalk) {
  // Starts and end marks around host numbers 0, 1, 254 and 255 and the top of the space.
  const uint64_t top = 0x100000000ull;
  const uint64_t marks[] = {0x0A000000, 0x0A000001, 0x0A000002, 0x0A0000FE, 0x0A0000FF, 0x0A000100, 0x0A000101,
                            0x0A000102, 0x0A000300, 0xFFFFFEFF, 0xFFFFFF00, 0xFFFFFFFE, 0xFFFFFFFF, top};
  for (uint64_t start : marks) {
    if (start >= top) continue;
    for (uint64_t end : marks) {
      if (end > start + 0x1000) continue;  // pairs far apart add nothing but walking time
      const SweepRange range{.Start = static_cast<uint32_t>(start), .EndMark = end};
      const std::vector<uint32_t> walk = Walk(range);
      EXPECT_EQ(ProbeCount(range), walk.size()) << std::hex << start << ".." << end;
      if (walk.empty()) {
        EXPECT_FALSE(LastProbe(range)) << std::hex << start << ".." << end;
      } else {
        EXPECT_EQ(LastProbe(range), walk.back()) << std::hex << start << ".." << end;
      }
    }
  }
}

TEST(AddressSweep, RangesInOrderThenAnEmptyStepThenAgain) {
  AddressSweep sweep({{.Start = A("10.0.0.254"), .EndMark = A("10.0.1.2")},  // .0 skipped, end mark not probed
                      {.Start = A("10.0.5.7"), .EndMark = A("10.0.5.7")},    // probes nothing
                      InclusiveRange(A("10.0.9.255"), A("10.0.9.255")),      // one address, probed
                      InclusiveRange(A("10.0.7.3"), A("10.0.7.4"))});
  EXPECT_EQ(sweep.Total(), 6u);
  const std::vector<std::string> round = {"10.0.0.254", "10.0.0.255", "10.0.1.1", "10.0.9.255", "10.0.7.3", "10.0.7.4"};
  EXPECT_EQ(sweep.Next(), A("10.0.0.254"));
  EXPECT_EQ(sweep.Probed(), 1u);
  EXPECT_EQ(sweep.Current(), A("10.0.0.254"));
  sweep.Restart();  // Refresh: from the first address again
  EXPECT_EQ(sweep.Probed(), 0u);
  EXPECT_EQ(Round(sweep), round);
  EXPECT_EQ(Round(sweep), round);
  EXPECT_EQ(Round(sweep), round);
}

TEST(AddressSweep, EmptySweepsAndTheTop) {
  AddressSweep none;
  EXPECT_FALSE(none.Next());
  EXPECT_FALSE(none.Next());
  AddressSweep zero({{.Start = 0, .EndMark = 0}});  // no range set
  EXPECT_EQ(zero.Total(), 0u);
  EXPECT_FALSE(zero.Next());
  // Up to the top of the space, without wrapping round to 0.0.0.1.
  AddressSweep top({InclusiveRange(0xFFFFFFFE, 0xFFFFFFFF)});
  EXPECT_EQ(Round(top), (std::vector<std::string>{"255.255.255.254", "255.255.255.255"}));
  EXPECT_EQ(RangeText(InclusiveRange(A("10.0.0.1"), A("10.0.0.9"))), "10.0.0.1 - 10.0.0.9");
  EXPECT_EQ(RangeText({.Start = A("10.0.0.1"), .EndMark = A("10.0.1.0")}), "10.0.0.1 - 10.0.0.254");
  EXPECT_EQ(RangeText(InclusiveRange(A("10.0.0.7"), A("10.0.0.7"))), "10.0.0.7");
}
