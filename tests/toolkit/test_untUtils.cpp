/*
 * Table tests for the small helpers in untUtils.h: '/'-separated path handling, choosing values,
 * range checks, cutting text at a NUL, fixed-width character fields, strict integer parsing,
 * ASCII-only case folding and comparison, and the version item table. Each case list pairs an
 * input with its expected result. The input is streamed into the failure message, so a failing row
 * names itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "untUtils.h"

namespace {

TEST(Paths, AddBackslash) {
  // A '/' is added only when the path does not already end with one, so an empty path becomes "/".
  const std::pair<std::string, std::string> cases[] = {
      {"", "/"}, {"/data", "/data/"}, {"/data/", "/data/"}, {"/", "/"}, {"rel", "rel/"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(AddBackslash(in), out) << in;
}

TEST(Paths, ProgramPathAndDir) {
  const std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // Expects the running test executable's own file name.
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "toolkit_test_untUtils");

  const std::string withSlash = ProgramDir(true);
  const std::string without = ProgramDir(false);
  EXPECT_EQ(withSlash.back(), '/');
  EXPECT_EQ(withSlash, without + "/");
  // rfind with start 0 only matches at position 0, so a result of 0 means the path starts with the
  // folder.
  EXPECT_EQ(path.rfind(withSlash, 0), 0u) << "dir is a prefix of the path";
  // No further '/' after the folder means the folder is the program's immediate parent.
  EXPECT_EQ(path.find('/', withSlash.size()), std::string::npos) << "nothing deeper";
}

TEST(Paths, ChangeFileExt) {
  struct {
    const char* path;
    const char* ext;
    const char* result;
  } const cases[] = {
      {"/opt/snt/Traffic", ".INI", "/opt/snt/Traffic.INI"},
      {"/opt/snt/Traffic.exe", ".INI", "/opt/snt/Traffic.INI"},
      {"/opt/snt.d/Discover", ".err", "/opt/snt.d/Discover.err"},  // dot in a folder name
      {"archive.tar.gz", ".err", "archive.tar.err"},                 // last dot only
      {"Traffic", "", "Traffic"},
      {"Traffic.LOG", "", "Traffic"},
      {"", ".INI", ".INI"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.result) << c.path;
}

TEST(Choices, ChooseAndIsBetween) {
  EXPECT_EQ(ChooseStr(true, "a", "b"), "a");
  EXPECT_EQ(ChooseStr(false, "a", "b"), "b");
  EXPECT_EQ(ChooseInt(true, 1, 2), 1);
  EXPECT_EQ(ChooseInt(false, 1, 2), 2);

  struct {
    int value, low, high;
    bool inclusive, result;
  } const cases[] = {{5, 1, 5, true, true},  {5, 1, 5, false, false}, {1, 1, 5, true, true},
                     {1, 1, 5, false, false}, {3, 1, 5, false, true},  {0, 1, 5, true, false},
                     {6, 1, 5, true, false},  {2, 2, 2, true, true},   {2, 2, 2, false, false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsBetween(c.value, c.low, c.high, c.inclusive), c.result)
        << c.value << " in " << c.low << ".." << c.high << (c.inclusive ? " inclusive" : "");
}

TEST(NulCut, TrimAtNul) {
  // The NUL at index 5 cuts the 260 characters down to 5. A NUL at index 0 leaves an empty string,
  // and a string with no NUL is unchanged.
  std::string s(260, 'x');
  s[5] = '\0';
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
  // SetField writes at most the width, padding short text with NUL. The two bytes past the width
  // keep their 'Z'.
  SetField(field, 6, "Hall");
  EXPECT_EQ(std::string(field, 8), std::string("Hall\0\0ZZ", 8)) << "no byte past the width";
  EXPECT_EQ(FieldText(field, 6), "Hall");

  // When the text is longer than the width, FieldText still stops at the width even though no
  // terminator was written.
  SetField(field, 6, "TankRoom");  // cut at the width, no NUL
  EXPECT_EQ(std::string(field, 8), std::string("TankRoZZ", 8));
  EXPECT_EQ(FieldText(field, 6), "TankRo");

  SetField(field, 6, "");
  EXPECT_EQ(FieldText(field, 6), "");
}

// Accepted input is optional leading whitespace, an optional single sign and decimal digits within
// the int32 range. Trailing blanks, inner blanks, hex, fractions and doubled signs all fail.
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
  for (const auto& c : cases) {
    // The sentinel 12345 shows that a failed parse leaves the output untouched, while StrToIntDef
    // returns its default instead.
    int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 12345) << '"' << c.text << '"';
    EXPECT_EQ(StrToIntDef(c.text, -77), c.ok ? c.value : -77) << '"' << c.text << '"';
  }
}

TEST(Ascii, UpperAndCompare) {
  // Only a..z are raised. Bytes above 0x7f pass through unchanged.
  EXPECT_EQ(UpperAscii("Serial Ports az{}@\xE9\xC9"), "SERIAL PORTS AZ{}@\xE9\xC9");

  // Reduces the comparison result to -1, 0 or 1, since only its sign is checked.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  struct {
    const char* a;
    const char* b;
    int sign;
  } const cases[] = {
      {"Settings", "SETTINGS", 0}, {"", "", 0},       {"a", "B", -1},         {"B", "a", 1},
      {"ab", "abc", -1},           {"abc", "AB", 1},  {"\xE9", "\xC9", 1},    // only a..z fold
      {"[", "a", 1},               {"\x7f", "\x80", -1},                      // bytes unsigned
  };
  // '[' against 'a' gives a positive result, which shows that folding goes to upper case: 0x5B is
  // greater than 'A' (0x41) but less than 'a'. 0x7f sorts below 0x80 only when bytes are compared
  // unsigned.
  for (const auto& c : cases) EXPECT_EQ(sign(CompareTextAscii(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
}

TEST(VersionTable, KeysAndCaptions) {
  const std::pair<const char*, const char*> expected[VersionItemCount] = {
      {"CompanyName", "Company Name"},       {"FileDescription", "Description"},
      {"FileVersion", "File Version"},       {"InternalName", "Internal Name"},
      {"LegalCopyright", "Copyright"},       {"LegalTradeMarks", "TradeMarks"},
      {"OriginalFilename", "Original File Name"}, {"ProductName", "Product Name"},
      {"ProductVersion", "Product Version"}, {"Comments", "Comments"},
      {"Author", "Author"}};
  // The key and caption at each index must match, because other code addresses items by index.
  for (int i = 0; i < VersionItemCount; ++i) {
    EXPECT_STREQ(VersionItems[i].Key, expected[i].first) << i;
    EXPECT_STREQ(VersionItems[i].Caption, expected[i].second) << i;
  }
}

}  // namespace
