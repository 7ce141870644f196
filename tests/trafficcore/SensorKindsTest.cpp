// Sensor kinds, the repeater alphabet and the identifier texts.
#include <gtest/gtest.h>

#include "traffic/core/TrafficModel.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
// Comparing addresses shows that Kinds() hands out one shared list rather than a new one per call.
TEST(KindList, HoldsAllCodesSorted) {
  EXPECT_EQ(Kinds().Count(), 47);
  EXPECT_EQ(&Kinds(), &Kinds());  // built once
  EXPECT_STREQ(KindNames[0], "Unknown");
  EXPECT_STREQ(KindNames[23], "RepeaterII");
  EXPECT_STREQ(KindNames[26], "CountAnalog");
}

TEST(KindList, FindKind) {
  struct Case {
    const char* code;
    bool found;
    KindRecord rec;
  } cases[] = {
      {"1F", true, {4, 1, 1}},  {"10", true, {2, 0, 1}},  {"08", true, {1, 0, 1}}, {"7D", true, {23, 0, 0}},
      {"51", true, {24, 0, 1}}, {"76", true, {25, 0, 0}}, {"1f", false, {}},       {"FF", false, {}},
      {"", false, {}},          {"1", false, {}},
  };
  // Codes match only as two upper-case hex digits: lower case, a single digit, the empty text and
  // a code not in the list all give null.
  for (const Case& c : cases) {
    const KindRecord* rec = Kinds().FindKind(c.code);
    ASSERT_EQ(rec != nullptr, c.found) << c.code;
    if (!rec) continue;
    EXPECT_EQ(rec->Kind, c.rec.Kind) << c.code;
    EXPECT_EQ(rec->Layout, c.rec.Layout) << c.code;
    EXPECT_EQ(rec->Mark, c.rec.Mark) << c.code;
  }
  // By the packet byte the two digits make, the decoder finds the same records.
  for (int b = 0; b < 256; ++b) {
    // Writes the high and low nibble of b as upper-case hex digits, so 31 gives "1F". The byte
    // lookup must then agree with the text lookup for all 256 bytes, null included.
    const char code[3] = {"0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 15], '\0'};
    EXPECT_EQ(Kinds().FindKindOfByte(static_cast<uint8_t>(b)), Kinds().FindKind(code)) << code;
  }
}

// Indices 0 to 31 each have a letter, while 32 and 255 both give a single space.
TEST(Identifiers, RepeaterLetters) {
  EXPECT_EQ(RepeaterLetter(0), "a");
  EXPECT_EQ(RepeaterLetter(26), "!");
  EXPECT_EQ(RepeaterLetter(31), "^");
  EXPECT_EQ(RepeaterLetter(32), " ");
  EXPECT_EQ(RepeaterLetter(255), " ");
  for (char c : {'a', 'z', '%', '^', '!'}) EXPECT_TRUE(IsRepeaterLetter(c)) << c;
  for (char c : {'A', ' ', '\0', '&', '\xFF'}) EXPECT_FALSE(IsRepeaterLetter(c)) << int(c);
}

TEST(Identifiers, LocatorAndSerialText) {
  const uint8_t high[6] = {0, 0, 0, 0, 0x03, 0xF0};
  const uint8_t low[6] = {0, 0, 0, 0, 0xFC, 0x0F};
  EXPECT_EQ(LocatorIndex(high), 63);
  EXPECT_EQ(LocatorIndex(low), 0);
  // Sixteen upper-case hex digits, zero-padded. -1 prints as all F, its 64-bit two's complement.
  EXPECT_EQ(SerialNumberText(1), "0000000000000001");
  EXPECT_EQ(SerialNumberText(-1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(SerialNumberText(0x10345678), "0000000010345678");
}
}  // namespace
