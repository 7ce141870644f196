/*
 * Checks how command-line arguments and the discover-mode name choose the search mode, the port
 * and the listing options. ApplyDiscoverArgs takes mode and port by reference and changes them
 * only for options it recognises, so each case starts from mode 0 and port 6767. NormalizeRange
 * clears both bounds of a range that is reversed or has a zero bound. ParseListOptions reads the
 * listing flags on its own, and the window rules are shown ignoring them.
 */
#include <gtest/gtest.h>

#include "DiscoverArgs.h"

namespace {

// One row holds the arguments and the mode and port expected after they are applied to the
// starting values.
struct TArgsCase {
  std::vector<std::string> args;
  uint8_t mode;
  uint16_t port;
};

}  // namespace

TEST(DiscoverModeName, MatchesWithoutCaseOnlyWholeNames) {
  EXPECT_EQ(DiscoverModeFromName("scan range"), dmScanRange);
  EXPECT_EQ(DiscoverModeFromName("MULTICAST"), dmMulticast);
  EXPECT_EQ(DiscoverModeFromName("Scan List"), dmScanList);
  EXPECT_EQ(DiscoverModeFromName("Scan Subnet"), dmScanSubnet);
  // A name that does not match a whole mode name, ignoring case, falls back to broadcast; this
  // includes names with extra blanks and the empty string.
  EXPECT_EQ(DiscoverModeFromName("Scan-Range"), dmBroadcast);
  EXPECT_EQ(DiscoverModeFromName(" Scan Range"), dmBroadcast);
  EXPECT_EQ(DiscoverModeFromName(""), dmBroadcast);
}

TEST(DiscoverArgs, CommandLineTable) {
  // Port text is cut to 16 bits: 70000 - 65536 = 4464, -1 gives 65535 and 65536 gives 0. A result
  // of 0 leaves the port as it was and lets reading go on. Any other port ends reading, so a later
  // mode option is skipped.
  const TArgsCase cases[] = {
      {{}, 0, 6767},
      {{"/p6768"}, 0, 6768},
      {{"/P6768"}, 0, 6768},
      {{"/p0", "/S"}, dmScanSubnet, 6767},        // port 0 ignored, reading goes on
      {{"/P7000", "/M"}, 0, 7000},                          // reading stops at the port
      {{"/M", "/P7000", "/S"}, dmMulticast, 7000},
      {{"/s"}, dmScanSubnet, 6767},
      {{"/m"}, dmMulticast, 6767},
      {{"/S", "/M"}, dmMulticast, 6767},          // the last mode option wins
      {{"/SX", "-S", "S"}, 0, 6767},                        // only the exact options count
      {{"/Pabc", "/S"}, dmScanSubnet, 6767},      // not a number gives 0
      {{"/P65536", "/S"}, dmScanSubnet, 6767},    // low 16 bits are 0
      {{"/P70000"}, 0, 4464},                               // cut to 16 bits
      {{"/P-1"}, 0, 65535},
      {{"x/p8000y"}, 0, 6767},                              // trailing text: not a number
      {{"x/p8000"}, 0, 8000},                               // "/P" anywhere in the argument
      {{"--list", "--seconds", "3", "/S"}, dmScanSubnet, 6767},
  };
  for (const TArgsCase& c : cases) {
    uint8_t mode = 0;
    uint16_t port = 6767;
    // Mode and port are fresh locals for each case, so no case sees another's result.
    ApplyDiscoverArgs(c.args, mode, port);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(mode, c.mode) << shown;
    EXPECT_EQ(port, c.port) << shown;
  }
}

TEST(DiscoverArgs, RangeWithZeroOrReversedBoundsIsCleared) {
  // Each row is start and end in, then start and end out; equal bounds are kept as a one-address
  // range.
  const uint32_t cases[][4] = {
      // start, end -> start, end
      {0x0A000001, 0x0A000010, 0x0A000001, 0x0A000010},
      {0x0A000010, 0x0A000010, 0x0A000010, 0x0A000010},
      {0x0A000011, 0x0A000010, 0, 0},
      {0, 0x0A000010, 0, 0},
      {0x0A000001, 0, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t start = c[0], end = c[1];
    NormalizeRange(start, end);
    EXPECT_EQ(start, c[2]);
    EXPECT_EQ(end, c[3]);
  }
}

TEST(ListOptions, ListAndSeconds) {
  EXPECT_FALSE(ParseListOptions({"/S"}).List);
  TListOptions o = ParseListOptions({"--list"});
  EXPECT_TRUE(o.List);
  // Without --seconds the listing uses the default; "--seconds=0" is accepted as zero.
  EXPECT_EQ(o.Seconds, ListSecondsDefault);
  EXPECT_TRUE(o.Error.empty());
  o = ParseListOptions({"/S", "--list", "--seconds", "2"});
  EXPECT_TRUE(o.List);
  EXPECT_EQ(o.Seconds, 2);
  EXPECT_EQ(ParseListOptions({"--list", "--seconds=0"}).Seconds, 0);
}

TEST(ListOptions, BadSecondsSayWhatToGive) {
  // A missing value, text, a negative number and 86401 each give an error text that names
  // --seconds.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list", "--seconds"}, {"--list", "--seconds", "x"},
        {"--list", "--seconds=-1"}, {"--list", "--seconds", "86401"}}) {
    const TListOptions o = ParseListOptions(args);
    EXPECT_NE(o.Error.find("--seconds"), std::string::npos) << args.back();
  }
  // A bad value before "--list" is still a listing run that reports it, not a window.
  const TListOptions o = ParseListOptions({"--seconds", "x", "--list"});
  EXPECT_TRUE(o.List);
  EXPECT_NE(o.Error.find("--seconds"), std::string::npos);
}

TEST(ListOptions, SpellingsAreIgnoredByTheWindowRules) {
  uint8_t mode = dmScanRange;
  uint16_t port = 6767;
  // Both spellings of the listing options leave mode and port unchanged.
  ApplyDiscoverArgs({"--list", "--seconds", "9", "--seconds=9"}, mode, port);
  EXPECT_EQ(mode, dmScanRange);
  EXPECT_EQ(port, 6767);
}
