#include <gtest/gtest.h>

#include "EarlyExitChecks.h"
#include "discover/core/DiscoverOptions.h"
#include "discover/core/DiscoverUsage.h"
#include "toolkit/Version.h"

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
  EXPECT_EQ(FindMode("scan list"), DiscoveryMode::ScanList);
  EXPECT_FALSE(FindMode("Scan-Range"));
  EXPECT_FALSE(FindMode(""));
}

// The receiver binds loopback only when every address the mode sends to is there, so
// that simulated devices on 127.0.0.x can hold the port on their own addresses.
TEST(DiscoverOptions, ReceiveAddressFollowsWhereRequestsGo) {
  const uint32_t lo2 = 0x7F000002, lo9 = 0x7F000009, lan = 0x0A000001;
  struct Case {
    DiscoverySetup setup;
    const char* address;
  } cases[] = {
      {{.Mode = DiscoveryMode::ScanRange, .Range = {.Start = lo2, .End = lo9}}, "127.0.0.1"},
      {{.Mode = DiscoveryMode::ScanRange, .Range = {.Start = lo2, .End = 0x80000000}}, "127.0.0.1"},
      {{.Mode = DiscoveryMode::ScanRange, .Range = {.Start = lo2, .End = 0x80000001}}, "0.0.0.0"},
      {{.Mode = DiscoveryMode::ScanRange, .Range = {.Start = lan, .End = lan + 9}}, "0.0.0.0"},
      {{.Mode = DiscoveryMode::ScanRange}, "0.0.0.0"},
      {{.Mode = DiscoveryMode::ScanList, .ScanList = {InclusiveRange(lo2, lo9), InclusiveRange(lo9, lo9)}},
       "127.0.0.1"},
      {{.Mode = DiscoveryMode::ScanList, .ScanList = {InclusiveRange(lo2, lo9), InclusiveRange(lan, lan)}}, "0.0.0.0"},
      {{.Mode = DiscoveryMode::ScanList}, "0.0.0.0"},  // an empty list broadcasts
      {{.Mode = DiscoveryMode::Broadcast}, "0.0.0.0"},
      {{.Mode = DiscoveryMode::ScanSubnet}, "0.0.0.0"},
      {{.Mode = DiscoveryMode::Multicast}, "0.0.0.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReceiveAddress(c.setup), c.address) << ModeName(c.setup.Mode) << " " << c.setup.Range.End;
}

TEST(DiscoverOptions, CommandLineTable) {
  const ArgsCase cases[] = {
      {{}, Broadcast, 6767},
      {{"/p6768"}, Broadcast, 6768},
      {{"/P6768"}, Broadcast, 6768},
      {{"/p0", "/S"}, ScanSubnet, 6767},    // port 0 ignored, reading goes on
      {{"/P7000", "/M"}, Broadcast, 7000},  // reading stops at the port
      {{"/M", "/P7000", "/S"}, Multicast, 7000},
      {{"/s"}, ScanSubnet, 6767},
      {{"/m"}, Multicast, 6767},
      {{"/S", "/M"}, Multicast, 6767},        // the last mode option wins
      {{"/SX", "-S", "S"}, Broadcast, 6767},  // only the exact options count
      {{"/Pabc", "/S"}, ScanSubnet, 6767},    // not a number gives 0
      {{"/P65536", "/S"}, ScanSubnet, 6767},  // low 16 bits are 0
      {{"/P70000"}, Broadcast, 4464},         // cut to 16 bits
      {{"/P-1"}, Broadcast, 65535},
      {{"x/p8000y"}, Broadcast, 6767},  // trailing text: not a number
      {{"x/p8000"}, Broadcast, 8000},   // "/P" anywhere in the argument
      {{"--list", "--seconds", "3", "/S"}, ScanSubnet, 6767},
  };
  for (const ArgsCase& c : cases) {
    const DiscoverySetup setup = ApplyCommandLine({.Mode = Broadcast, .Port = 6767}, c.args);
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
  EXPECT_FALSE(o.Json);
  EXPECT_TRUE(ParseListingOptions({"--list", "--json"}).Json);
}

TEST(ListingOptions, BadSecondsSayWhatToGive) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--list", "--seconds"},
                                               {"--list", "--seconds", "x"},
                                               {"--list", "--seconds=-1"},
                                               {"--list", "--seconds", "86401"}}) {
    const ListingOptions o = ParseListingOptions(args);
    EXPECT_NE(o.Error.find("--seconds"), std::string::npos) << args.back();
  }
  // A bad value before "--list" is still a listing run that reports it, not a window.
  const ListingOptions o = ParseListingOptions({"--seconds", "x", "--list"});
  EXPECT_TRUE(o.List);
  EXPECT_NE(o.Error.find("--seconds"), std::string::npos);
}

TEST(ListingOptions, SpellingsAreIgnoredByTheWindowRules) {
  const DiscoverySetup setup =
      ApplyCommandLine({.Mode = DiscoveryMode::ScanRange, .Port = 6767}, {"--list", "--seconds", "9", "--seconds=9"});
  EXPECT_EQ(setup.Mode, DiscoveryMode::ScanRange);
  EXPECT_EQ(setup.Port, 6767);
}

// What the command line answers before anything starts: argument vectors to the exit
// code and what is printed; none where the program goes on.
TEST(AnswerBeforeStart, HelpVersionAndBadOptions) {
  const EarlyExitCase cases[] = {
      {{}, std::nullopt, "", ""},
      {{"/S", "/p6768", "--list", "--seconds=3", "--json"}, std::nullopt, "", ""},
      // What the window passes over stays passed over.
      {{"/SX", "-S", "S", "x/p8000y", "-h", "/?"}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: Discover [/S | /M] [/Pport]\n", ""},
      {{"--list", "--bogus", "--help"}, 0, "Usage: Discover", ""},
      {{"--version"}, 0, "Discover " SNT_VERSION "\n", ""},
      {{"--man"}, 0, ".TH DISCOVER 1", ""},
      {{"--bogus"}, 1, "", "Discover: Unknown option --bogus.\nTry 'Discover --help' for the options.\n"},
      {{"/M", "--List"}, 1, "", "Discover: Unknown option --List.\nTry 'Discover --help' for the options.\n"},
      {{"--list", "--json=1"}, 1, "", "Discover: --json takes no value.\nTry 'Discover --help' for the options.\n"},
      // A bad value ends the window's run too, not only a listing.
      {{"--seconds", "soon"},
       1,
       "",
       "Discover: Bad value \"soon\" for --seconds: give a whole number of seconds from 0 to 86400.\n"
       "Try 'Discover --help' for the options.\n"},
      {{"--list", "--seconds"},
       1,
       "",
       "Discover: --seconds needs a number of seconds, for example --seconds 10.\n"
       "Try 'Discover --help' for the options.\n"},
  };
  for (const EarlyExitCase& c : cases) ExpectEarlyExit(c, AnswerBeforeStart(ParseListingOptions(c.args)));
}

// --help and the manual page list every option of the table, the settings file and the
// exit codes.
TEST(AnswerBeforeStart, UsageAndManualPageListEveryOption) {
  const std::string usage = AnswerBeforeStart(ParseListingOptions({"--help"}))->Out;
  const std::string page = AnswerBeforeStart(ParseListingOptions({"--man"}))->Out;
  ExpectUsageAndPageListTheOptions(usage, page, DiscoverOptions);
  for (const char* part : {"  /Pport ", "Discover.INI", "Exit status:\n  0 ", "\n  1 ", "\n  2 ", "With --list:"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
}
