#include <gtest/gtest.h>

#include "discover/core/DiscoverOptions.h"

using namespace discover;

namespace {

constexpr auto Broadcast = DiscoveryMode::Broadcast;
constexpr auto Multicast = DiscoveryMode::Multicast;
constexpr auto ScanSubnet = DiscoveryMode::ScanSubnet;

struct ArgsCase {
  std::vector<std::string> args;
  DiscoveryMode mode;
  uint16_t port;
};

}  // namespace

TEST(DiscoverModeName, MatchesWithoutCaseOnlyWholeNames) {
  EXPECT_EQ(ModeFromName("scan range"), DiscoveryMode::ScanRange);
  EXPECT_EQ(ModeFromName("MULTICAST"), DiscoveryMode::Multicast);
  EXPECT_EQ(ModeFromName("Scan List"), DiscoveryMode::ScanList);
  EXPECT_EQ(ModeFromName("Scan Subnet"), DiscoveryMode::ScanSubnet);
  EXPECT_EQ(ModeFromName("Scan-Range"), DiscoveryMode::Broadcast);
  EXPECT_EQ(ModeFromName(" Scan Range"), DiscoveryMode::Broadcast);
  EXPECT_EQ(ModeFromName(""), DiscoveryMode::Broadcast);
}

TEST(DiscoverOptions, CommandLineTable) {
  const ArgsCase cases[] = {
      {{}, Broadcast, 6767},
      {{"/p6768"}, Broadcast, 6768},
      {{"/P6768"}, Broadcast, 6768},
      {{"/p0", "/S"}, ScanSubnet, 6767},        // port 0 ignored, reading goes on
      {{"/P7000", "/M"}, Broadcast, 7000},                          // reading stops at the port
      {{"/M", "/P7000", "/S"}, Multicast, 7000},
      {{"/s"}, ScanSubnet, 6767},
      {{"/m"}, Multicast, 6767},
      {{"/S", "/M"}, Multicast, 6767},          // the last mode option wins
      {{"/SX", "-S", "S"}, Broadcast, 6767},                        // only the exact options count
      {{"/Pabc", "/S"}, ScanSubnet, 6767},      // not a number gives 0
      {{"/P65536", "/S"}, ScanSubnet, 6767},    // low 16 bits are 0
      {{"/P70000"}, Broadcast, 4464},                               // cut to 16 bits
      {{"/P-1"}, Broadcast, 65535},
      {{"x/p8000y"}, Broadcast, 6767},                              // trailing text: not a number
      {{"x/p8000"}, Broadcast, 8000},                               // "/P" anywhere in the argument
      {{"--list", "--seconds", "3", "/S"}, ScanSubnet, 6767},
  };
  for (const ArgsCase& c : cases) {
    const DiscoverySetup setup = ApplyCommandLine({.Mode = Broadcast, .Port = 6767, .Range = {}}, c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(setup.Mode, c.mode) << shown;
    EXPECT_EQ(setup.Port, c.port) << shown;
  }
}

TEST(DiscoverOptions, RangeWithZeroOrReversedBoundsIsCleared) {
  const uint32_t cases[][4] = {
      // start, end -> start, end
      {0x0A000001, 0x0A000010, 0x0A000001, 0x0A000010},
      {0x0A000010, 0x0A000010, 0x0A000010, 0x0A000010},
      {0x0A000011, 0x0A000010, 0, 0},
      {0, 0x0A000010, 0, 0},
      {0x0A000001, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const AddressRange range = NormalizedRange({.Start = c[0], .End = c[1]});
    EXPECT_EQ(range.Start, c[2]);
    EXPECT_EQ(range.End, c[3]);
  }
}

TEST(ListingOptions, ListAndSeconds) {
  EXPECT_FALSE(ParseListingOptions({"/S"}).List);
  ListingOptions o = ParseListingOptions({"--list"});
  EXPECT_TRUE(o.List);
  EXPECT_EQ(o.Seconds, ListingSecondsDefault);
  EXPECT_TRUE(o.Error.empty());
  o = ParseListingOptions({"/S", "--list", "--seconds", "2"});
  EXPECT_TRUE(o.List);
  EXPECT_EQ(o.Seconds, 2);
  EXPECT_EQ(ParseListingOptions({"--list", "--seconds=0"}).Seconds, 0);
}

TEST(ListingOptions, BadSecondsSayWhatToGive) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list", "--seconds"}, {"--list", "--seconds", "x"},
        {"--list", "--seconds=-1"}, {"--list", "--seconds", "86401"}}) {
    const ListingOptions o = ParseListingOptions(args);
    EXPECT_NE(o.Error.find("--seconds"), std::string::npos) << args.back();
  }
  // A bad value before "--list" is still a listing run that reports it, not a window.
  const ListingOptions o = ParseListingOptions({"--seconds", "x", "--list"});
  EXPECT_TRUE(o.List);
  EXPECT_NE(o.Error.find("--seconds"), std::string::npos);
}

TEST(ListingOptions, SpellingsAreIgnoredByTheWindowRules) {
  const DiscoverySetup setup = ApplyCommandLine({.Mode = DiscoveryMode::ScanRange, .Port = 6767, .Range = {}},
                                                {"--list", "--seconds", "9", "--seconds=9"});
  EXPECT_EQ(setup.Mode, DiscoveryMode::ScanRange);
  EXPECT_EQ(setup.Port, 6767);
}
