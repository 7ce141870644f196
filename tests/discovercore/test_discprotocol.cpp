// Discovery protocol: request bytes, acceptance rule, reply text, DISC -> TDeviceRec, IPv4 text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DiscProtocol.h"
#include "toolkit/Text.h"
#include "untXml.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The request is six bytes: two fixed lead bytes, two zero bytes, then the sequence number
// big-endian in the last two. So 0xABCD becomes 0xAB at index 4 and 0xCD at index 5.
TEST(DiscRequest, LayoutAndSequenceNumber) {
  EXPECT_EQ(MakeDiscRequest(0), (TDiscRequest{0xC3, 0x3C, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(MakeDiscRequest(1), (TDiscRequest{0xC3, 0x3C, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(MakeDiscRequest(0xABCD), (TDiscRequest{0xC3, 0x3C, 0x00, 0x00, 0xAB, 0xCD}));
}

// The cases pin the rule: at least four bytes, byte 3 equal to 0x01, and either byte 1 equal to
// 0x3C or byte 2 equal to 0x00. Byte 0 plays no part, since 0x00 and 0x11 there are accepted too.
// The requests above carry 0x00 in byte 3, so one looped back is rejected.
TEST(DiscReply, AcceptanceRule) {
  struct {
    Bytes Data;
    bool Accepted;
  } const cases[] = {
      {{0xC3, 0x3C, 0x00, 0x01}, true},
      {{0xC3, 0x00, 0x00, 0x01}, true},
      {{0x00, 0x00, 0x00, 0x01}, true},  // byte 2 alone matches
      {{0x11, 0x3C, 0x33, 0x01}, true},  // byte 1 alone matches
      {{0x11, 0x22, 0x33, 0x01}, false},
      {{0xC3, 0x3C, 0x00, 0x00}, false},  // our own request coming back
      {{0xC3, 0x3C, 0x00, 0x02}, false},
      {{0xC3, 0x3C, 0x00}, false},
      {{}, false},
  };
  // The cases have no names, so PrintToString puts the failing byte vector into the message.
  for (const auto& c : cases) {
    EXPECT_EQ(IsDiscReply(c.Data.data(), c.Data.size()), c.Accepted) << testing::PrintToString(c.Data);
  }
}

// Prefixes a header that passes IsDiscReply, so the payload starts at index 4, where DiscReplyText
// begins reading.
std::string TextOf(const std::string& payload) {
  Bytes data{0xC3, 0x3C, 0x00, 0x01};
  data.insert(data.end(), payload.begin(), payload.end());
  return DiscReplyText(data.data(), data.size());
}

// Text stops at the first NUL, so "<a>x\0y</a>" gives "<a>x", and at MaxReplyText bytes, so 3000
// 'z' come back as MaxReplyText of them. A NUL just past that limit changes nothing, and input
// shorter than the header gives empty text.
TEST(DiscReply, TextUpToNulAndCutAtBufferSize) {
  EXPECT_EQ(TextOf(""), "");
  EXPECT_EQ(TextOf("<DISC/>"), "<DISC/>");
  EXPECT_EQ(TextOf(std::string("<a>x\0y</a>", 10)), "<a>x");
  EXPECT_EQ(TextOf(std::string(3000, 'z')), std::string(MaxReplyText, 'z'));
  EXPECT_EQ(TextOf(std::string(MaxReplyText, 'z') + std::string(1, '\0')), std::string(MaxReplyText, 'z'));
  const uint8_t shortData[] = {0xC3, 0x3C};
  EXPECT_EQ(DiscReplyText(shortData, sizeof shortData), "");
}

class DiscRecord : public ::testing::Test {
 protected:
  // Parses a DISC document with the given children from 10.0.0.9:6767.
  bool Parse(const std::string& children) {
    return ParseDiscReply(Parser, "<DISC>" + children + "</DISC>", "10.0.0.9", 6767, Rec);
  }
  TParserXml Parser;
  TDeviceRec Rec;
};

// An empty DISC leaves the initial record: numbers 0, text fields empty and Loc a blank. Only
// RemoteIP and RemoteUDPPort are filled, and they come from the sender arguments, not the
// document.
TEST_F(DiscRecord, EmptyDiscGivesInitialValuesAndSender) {
  ASSERT_TRUE(ParseDiscReply(Parser, "<DISC/>", "10.0.0.9", 6767, Rec));
  EXPECT_EQ(Rec.DevType, 0);
  EXPECT_EQ(toolkit::FieldText(Rec.IP, IPWidth), "");
  EXPECT_EQ(toolkit::FieldText(Rec.RemoteIP, IPWidth), "10.0.0.9");
  EXPECT_EQ(Rec.RemoteUDPPort, 6767);
  EXPECT_EQ(toolkit::FieldText(Rec.ID, IDWidth), "");
  EXPECT_EQ(toolkit::FieldText(Rec.Mac, MacWidth), "");
  EXPECT_EQ(Rec.NoSens, 0);
  EXPECT_EQ(Rec.CmdP, 0);
  EXPECT_EQ(Rec.HP, 0);
  EXPECT_EQ(Rec.UDPP, 0);
  EXPECT_EQ(Rec.Loc, ' ');
  // Ver starts as a blank and five NULs (VerWidth is six, as "1.2.3." below shows), so it is
  // compared byte for byte.
  EXPECT_EQ(std::string(Rec.Ver, VerWidth), std::string(" \0\0\0\0\0", VerWidth));
}

// Each known child lands in its field, Type "ER" as code 4; the unknown Other child is skipped
// without failing the parse.
TEST_F(DiscRecord, EveryChildFillsItsField) {
  ASSERT_TRUE(Parse("<ID>Hall</ID><Type>ER</Type><NoSens>12</NoSens><IP>10.0.0.5</IP><CmdP>10001</CmdP>"
                    "<HP>80</HP><UDPP>6768</UDPP><Mac>00-11-22</Mac><Loc>R</Loc><Ver>2.1</Ver><Other>x</Other>"));
  EXPECT_EQ(toolkit::FieldText(Rec.ID, IDWidth), "Hall");
  EXPECT_EQ(Rec.DevType, 4);
  EXPECT_EQ(Rec.NoSens, 12);
  EXPECT_EQ(toolkit::FieldText(Rec.IP, IPWidth), "10.0.0.5");
  EXPECT_EQ(Rec.CmdP, 10001);
  EXPECT_EQ(Rec.HP, 80);
  EXPECT_EQ(Rec.UDPP, 6768);
  EXPECT_EQ(toolkit::FieldText(Rec.Mac, MacWidth), "00-11-22");
  EXPECT_EQ(Rec.Loc, 'R');
  EXPECT_EQ(toolkit::FieldText(Rec.Ver, VerWidth), "2.1");
}

// False comes for a root other than exactly DISC (the name is case-sensitive), for DISC below
// another root, for unclosed tags, for text without tags and for empty input.
TEST_F(DiscRecord, RejectsOtherDocuments) {
  EXPECT_FALSE(ParseDiscReply(Parser, "<disc/>", "", 0, Rec));
  EXPECT_FALSE(ParseDiscReply(Parser, "<X><DISC/></X>", "", 0, Rec));
  EXPECT_FALSE(ParseDiscReply(Parser, "<DISC><ID>", "", 0, Rec));
  EXPECT_FALSE(ParseDiscReply(Parser, "no tags", "", 0, Rec));
  EXPECT_FALSE(ParseDiscReply(Parser, "", "", 0, Rec));
}

// Only KM and TM need upper case; APP, ER and DV match in any case, and a leading blank or unknown
// text gives 0. Each call starts Rec afresh: "XX" gives 0 right after "dv" set 5.
TEST_F(DiscRecord, TypeCodes) {
  struct {
    const char* Text;
    int Code;
  } const cases[] = {{"KM", 1}, {"km", 0}, {"TM", 2}, {"Tm", 0}, {"APP", 3}, {"app", 3}, {"aPp", 3},
                     {"ER", 4}, {"er", 4}, {"DV", 5}, {"dv", 5}, {"XX", 0}, {"", 0},   {" KM", 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Parse(std::string("<Type>") + c.Text + "</Type>"));
    EXPECT_EQ(Rec.DevType, c.Code) << c.Text;
  }
  // An unknown text keeps what an earlier Type gave; of repeated children the last counts.
  ASSERT_TRUE(Parse("<Type>KM</Type><Type>zz</Type>"));
  EXPECT_EQ(Rec.DevType, 1);
  ASSERT_TRUE(Parse("<Type>KM</Type><Type>dv</Type>"));
  EXPECT_EQ(Rec.DevType, 5);
  EXPECT_STREQ(DevTypeAbbrevOf(4), "EKR");
  EXPECT_STREQ(DevTypeNameOf(4), "Ethernet Krelo Repeater");
  EXPECT_STREQ(DevTypeAbbrevOf(200), "???");
  EXPECT_STREQ(DevTypeNameOf(200), "Unknown");
}

// Leading blanks and a sign are allowed, but anything after the digits, even a blank, gives 0. So
// does 2147483648, one past INT32_MAX, instead of wrapping, while INT32_MIN itself is read.
TEST_F(DiscRecord, Integers) {
  struct {
    const char* Text;
    int32_t Value;
  } const cases[] = {{"12", 12},          {"  12", 12},         {"-5", -5},   {"+7", 7},
                     {"12 ", 0},          {"", 0},              {"abc", 0},   {"1x", 0},
                     {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Parse(std::string("<NoSens>") + c.Text + "</NoSens>"));
    EXPECT_EQ(Rec.NoSens, c.Value) << "'" << c.Text << "'";
  }
}

// Each text field takes at most its width: the 40-character ID keeps its first IDWidth characters,
// and Loc keeps only its first character.
TEST_F(DiscRecord, TextsCutToTheirWidth) {
  const std::string id40 = "0123456789abcdefghijABCDEFGHIJ0123456789";
  ASSERT_TRUE(Parse("<IP>1.2.3.4</IP><ID>" + id40 + "</ID><NoSens>3</NoSens><Ver>1.2.3.4</Ver><Loc>XYZ</Loc>"));
  EXPECT_EQ(std::string(Rec.ID, IDWidth), id40.substr(0, IDWidth));
  EXPECT_EQ(toolkit::FieldText(Rec.IP, IPWidth), "1.2.3.4");
  EXPECT_EQ(Rec.NoSens, 3);
  // Full width: no NUL at all.
  EXPECT_EQ(std::string(Rec.Ver, VerWidth), "1.2.3.");
  EXPECT_EQ(Rec.Loc, 'X');

  ASSERT_TRUE(Parse("<IP>192.168.100.200:8080</IP><Mac>" + id40 + "</Mac>"));
  EXPECT_EQ(std::string(Rec.IP, IPWidth), "192.168.100.200:");
  EXPECT_EQ(toolkit::FieldText(Rec.RemoteIP, IPWidth), "10.0.0.9");
  EXPECT_EQ(std::string(Rec.Mac, MacWidth), id40.substr(0, MacWidth));
}

// Texts keep their blanks, attributes such as a="1" are ignored, and only an element's own text
// counts, not that of a child element.
TEST_F(DiscRecord, TextsUsedAsGiven) {
  ASSERT_TRUE(Parse("<ID> Hall </ID><Loc></Loc><Mac a=\"1\">m</Mac><Ver><b>9</b></Ver>"));
  EXPECT_EQ(toolkit::FieldText(Rec.ID, IDWidth), " Hall ");
  EXPECT_EQ(Rec.Loc, ' ');  // an empty Loc keeps the blank
  EXPECT_EQ(toolkit::FieldText(Rec.Mac, MacWidth), "m");
  EXPECT_EQ(toolkit::FieldText(Rec.Ver, VerWidth), "");  // Ver's own text is empty; its child is ignored
}

// The first dotted part is the high byte, so 0xC0A80101 is 192.168.1.1. The loop checks that
// StrToIPv4 reads back what IPv4ToStr writes.
TEST(IPv4, NumberToText) {
  EXPECT_EQ(IPv4ToStr(0xC0A80101), "192.168.1.1");
  EXPECT_EQ(IPv4ToStr(0), "0.0.0.0");
  EXPECT_EQ(IPv4ToStr(0xFFFFFFFF), "255.255.255.255");
  for (uint32_t a : {0x7F000001u, 0x0A0001FEu, 0xE0FFFFFFu}) EXPECT_EQ(StrToIPv4(IPv4ToStr(a)), a);
}

// An address has one to four dot-separated parts, and the last part fills all remaining bytes:
// "3232235777" is 192·2^24 + 168·2^16 + 257. A part is decimal, hexadecimal after 0x or 0X, or
// octal after a leading 0 ("012" is 10), but "08" is read as decimal 8. A too-large part keeps its
// low bytes: 300 is 0x12C, so in a one-byte place it becomes 0x2C, that is 44. Bad text, including
// a leading blank, a sign or a trailing dot, gives 0, the same as "0".
TEST(IPv4, TextToNumber) {
  struct {
    const char* Text;
    uint32_t Value;
  } const cases[] = {
      {"192.168.1.1", 0xC0A80101},
      {"10.1", 0x0A000001},        // last part fills the remaining bytes
      {"10.1.2", 0x0A010002},
      {"1.300", 0x0100012C},       // 300 fits the three bytes it fills
      {"1.2.3.300", 0x0102032C},   // cut to its one byte: 44
      {"300.1.1.1", 0x2C010101},
      {"3232235777", 0xC0A80101},  // one part fills all four bytes
      {"0xC0.0XA8.0x1.0x01", 0xC0A80101},
      {"0xC0A80101", 0xC0A80101},
      {"012.0.0.1", 0x0A000001},   // octal
      {"08.0.0.1", 0x08000001},    // not octal: decimal
      {"0", 0},
      {"192.168.1.x", 0},
      {"", 0},
      {"1..2", 0},
      {"1.2.3.4.5", 0},
      {"0x", 0},
      {"0xG", 0},
      {" 1.2.3.4", 0},
      {"-1", 0},
      {"1.2.3.4.", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIPv4(c.Text), c.Value) << "'" << c.Text << "'";
}

}  // namespace
