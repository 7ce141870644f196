// The [Scan List] section: numbered keys in the order of their numbers, addresses and
// inclusive ranges, and a line of its own for each entry that is skipped.
#include <gtest/gtest.h>

#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/ScanList.h"

using namespace discover;

namespace {

std::vector<std::string> Probes(const ScanList& list) {
  AddressSweep sweep(list.Ranges);
  std::vector<std::string> probes;
  while (const std::optional<uint32_t> a = sweep.Next()) probes.push_back(Ipv4ToText(*a));
  return probes;
}

}  // namespace

TEST(ScanList, EntriesInTheOrderOfTheirNumbers) {
  const ScanList list =
      ReadScanList({"3=10.0.0.40", "1=10.0.0.9", "10 = 10.0.1.254 - 10.0.2.1", "2=10.0.0.7", "4=127.0.0.255"});
  EXPECT_TRUE(list.Problems.empty());
  EXPECT_EQ(Probes(list), (std::vector<std::string>{"10.0.0.9", "10.0.0.7", "10.0.0.40", "127.0.0.255", "10.0.1.254",
                                                    "10.0.1.255", "10.0.2.1"}));
}

TEST(ScanList, BadEntriesAreSkippedAndSaid) {
  const ScanList list = ReadScanList({"1=10.0.0.x", "2=10.0.0.9-10.0.0.5", "x=10.0.0.1", "0=10.0.0.2",
                                      "3=", "bare line", "4=10.0.0.3-", "5=10.0.0.4"});
  EXPECT_EQ(Probes(list), std::vector<std::string>{"10.0.0.4"});
  ASSERT_EQ(list.Problems.size(), 7u);
  EXPECT_EQ(list.Problems[0], "[Scan List] x=10.0.0.1 skipped: keys are the numbers 1, 2, 3, ...");
  EXPECT_EQ(list.Problems[3],
            "[Scan List] 1=10.0.0.x skipped: give an IPv4 address such as 10.0.0.5 or a range such as "
            "10.0.0.5-10.0.0.20");
  EXPECT_TRUE(ReadScanList({}).Ranges.empty());
}
