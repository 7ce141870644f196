// The Find box's rule: every typed word somewhere in the serial number, name or kind.
#include <gtest/gtest.h>

#include "traffic/core/FindFilter.h"

using namespace traffic;

namespace {

TEST(FindFilter, EveryWordMustBeFoundInOneOfTheThreeTexts) {
  const char* serial = "0000000010345678";
  const char* name = "Tank 12 North";
  const char* kind = "DualCounter";
  const struct {
    const char* typed;
    bool matches;
  } cases[] = {
      {"", true},  // nothing typed: all rows
      {"   ", true},
      {"345678", true},  // part of the serial number
      {"10345678", true},
      {"tank", true},            // without case
      {"NORTH tank", true},      // words in any order
      {"tank dual", true},       // one word in the name, one in the kind
      {"  tank\tdual  ", true},  // blanks and tabs only separate
      {"tank south", false},     // every word must be found
      {"Tank 12 N", true},
      {"12N", false},  // within one text, not across words
      {"dualcounter", true},
      {"0x10345678", false},
      {"a2", false},
  };
  for (const auto& c : cases) {
    const FindFilter filter(c.typed);
    EXPECT_EQ(filter.Matches(serial, name, kind), c.matches) << '"' << c.typed << '"';
  }
  EXPECT_TRUE(FindFilter("").Empty());
  EXPECT_TRUE(FindFilter(" \t ").Empty());
  EXPECT_FALSE(FindFilter("x").Empty());
}

TEST(FindFilter, BytesAboveAsciiMatchAsTheyAre) {
  const FindFilter filter("K\xFChl");  // Latin-1 u umlaut: compared byte for byte
  EXPECT_TRUE(filter.Matches("0000000000000001", "k\xFChlraum", "Temperature"));
  EXPECT_FALSE(filter.Matches("0000000000000001", "k\xDChlraum", "Temperature"));
}

}  // namespace
