/*
 * Tests the text helpers: cutting a string at its first NUL, writing and reading fixed-width char
 * fields, strict decimal parsing into int32_t, and ASCII-only upper-casing and case-blind
 * comparison.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "toolkit/Text.h"

using namespace toolkit;

namespace {

TEST(NulCut, TrimAtNul) {
  std::string s(260, 'x');
  s[5] = '\0';
  // Only the part before the first NUL is kept; with no NUL the string is unchanged, and with a
  // leading NUL it becomes empty.
  TrimAtNul(s);
  EXPECT_EQ(s, "xxxxx");

  std::string whole = "no nul here";
  TrimAtNul(whole);
  EXPECT_EQ(whole, "no nul here");

  std::string first(std::string("\0abc", 4));
  TrimAtNul(first);
  EXPECT_EQ(first, "");
}

TEST(NulCut, FixedWidthFields) {
  char field[8];
  std::memset(field, 'Z', sizeof field);
  // Text shorter than the width is padded with NULs up to the width, and the two Z bytes beyond it
  // show that nothing past the width is written.
  SetField(field, 6, "Hall");
  EXPECT_EQ(std::string(field, 8), std::string("Hall\0\0ZZ", 8)) << "no byte past the width";
  EXPECT_EQ(FieldText(field, 6), "Hall");

  // Eight characters into width 6 keep six with no terminator, and FieldText stops at the width
  // rather than at a NUL.
  SetField(field, 6, "TankRoom");  // cut at the width, no NUL
  EXPECT_EQ(std::string(field, 8), std::string("TankRoZZ", 8));
  EXPECT_EQ(FieldText(field, 6), "TankRo");

  SetField(field, 6, "");
  EXPECT_EQ(FieldText(field, 6), "");
}

TEST(Integers, TryStrToInt) {
  struct {
    const char* text;
    bool ok;
    int32_t value;
  } const cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"  42", true, 42},
      {"\t7", true, 7},
      {"+5", true, 5},
      {"-5", true, -5},
      {"007", true, 7},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"42 ", false, 0},
      {"4 2", false, 0},
      {"42x", false, 0},
      {"0x10", false, 0},
      {"--1", false, 0},
      {"1.5", false, 0},
  };
  // Leading blanks, tabs and one sign are accepted; trailing text, inner blanks, hex prefixes,
  // decimals and values outside the int32_t range fail, and StrToIntDef then returns its default.
  for (const auto& c : cases) {
    // This sentinel shows that a failed parse leaves the output untouched.
    int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 12345) << '"' << c.text << '"';
    EXPECT_EQ(StrToIntDef(c.text, -77), c.ok ? c.value : -77) << '"' << c.text << '"';
  }
}

TEST(Ascii, UpperAndCompare) {
  // Only a..z change; bytes above 0x7F pass through as they are.
  EXPECT_EQ(UpperAscii("Serial Ports az{}@\xE9\xC9"), "SERIAL PORTS AZ{}@\xE9\xC9");

  auto sign = [](int v) { return (v > 0) - (v < 0); };
  struct {
    const char* a;
    const char* b;
    int sign;
  } const cases[] = {
      {"Settings", "SETTINGS", 0},
      {"", "", 0},
      {"a", "B", -1},
      {"B", "a", 1},
      {"ab", "abc", -1},
      {"abc", "AB", 1},
      {"\xE9", "\xC9", 1},  // only a..z fold
      {"[", "a", 1},
      {"\x7f", "\x80", -1},  // bytes unsigned
  };
  // Folding goes to upper case: "a" becomes 0x41, which is below '[' at 0x5B, so '[' compares
  // greater; bytes compare as unsigned, so 0x80 is above 0x7F.
  for (const auto& c : cases) EXPECT_EQ(sign(CompareTextAscii(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
}

}  // namespace
