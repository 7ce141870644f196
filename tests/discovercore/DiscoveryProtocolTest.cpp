// Discovery protocol: request bytes, acceptance rule, reply text, DISC -> DeviceRecord, IPv4 text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "discover/core/DeviceTexts.h"
#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/XmlParser.h"
#include "toolkit/Text.h"

using namespace discover;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(DiscoveryRequest, LayoutAndSequenceNumber) {
  // A request is six bytes: two fixed leading bytes, two zero bytes, then the sequence number high
  // byte first, so 0xABCD ends AB CD.
  EXPECT_EQ(MakeRequest(0), (DiscoveryRequest{0xC3, 0x3C, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(MakeRequest(1), (DiscoveryRequest{0xC3, 0x3C, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(MakeRequest(0xABCD), (DiscoveryRequest{0xC3, 0x3C, 0x00, 0x00, 0xAB, 0xCD}));
}

// A reply needs at least four bytes with the fourth byte equal to 1, and either its second byte
// equal to 0x3C or its third byte equal to 0. Its first byte is never checked.
TEST(DiscoveryReply, AcceptanceRule) {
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
  for (const auto& c : cases) {
    EXPECT_EQ(IsReply(c.Data), c.Accepted) << testing::PrintToString(c.Data);
  }
}

// The four-byte header passes IsReply, so ReplyText sees only the payload after it.
std::string TextOf(const std::string& payload) {
  Bytes data{0xC3, 0x3C, 0x00, 0x01};
  data.insert(data.end(), payload.begin(), payload.end());
  return ReplyText(data);
}

// The text stops at the first NUL and is cut to MaxReplyText. A NUL just past that length changes
// nothing, and data shorter than the header gives no text.
TEST(DiscoveryReply, TextUpToNulAndCutAtBufferSize) {
  EXPECT_EQ(TextOf(""), "");
  EXPECT_EQ(TextOf("<DISC/>"), "<DISC/>");
  EXPECT_EQ(TextOf(std::string("<a>x\0y</a>", 10)), "<a>x");
  EXPECT_EQ(TextOf(std::string(3000, 'z')), std::string(MaxReplyText, 'z'));
  EXPECT_EQ(TextOf(std::string(MaxReplyText, 'z') + std::string(1, '\0')), std::string(MaxReplyText, 'z'));
  const uint8_t shortData[] = {0xC3, 0x3C};
  EXPECT_EQ(ReplyText(shortData), "");
}

// One XmlParser is reused for every parse. Rec changes only when a parse succeeds, so after a
// failure it still holds the previous record.
class DiscoveryRecord : public ::testing::Test {
 protected:
  // Parses a DISC document with the given children from 10.0.0.9:6767.
  bool Parse(const std::string& children) { return ParseText("<DISC>" + children + "</DISC>", "10.0.0.9", 6767); }
  // Rec keeps the last record read.
  bool ParseText(const std::string& text, const std::string& address, int32_t port) {
    // The sender's address and port become the record's remote address and remote UDP port.
    const std::optional<DeviceRecord> record = ParseReply(Parser, text, address, port);
    if (record) Rec = *record;
    return record.has_value();
  }
  XmlParser Parser;
  DeviceRecord Rec;
};

// An empty DISC leaves every number 0 and every text empty except Location, which is a blank, and
// Version, which begins with a blank.
TEST_F(DiscoveryRecord, EmptyDiscGivesInitialValuesAndSender) {
  ASSERT_TRUE(ParseText("<DISC/>", "10.0.0.9", 6767));
  EXPECT_EQ(Rec.Type, DeviceType::Unknown);
  EXPECT_EQ(toolkit::FieldText(Rec.IpAddress, AddressWidth), "");
  EXPECT_EQ(toolkit::FieldText(Rec.RemoteIpAddress, AddressWidth), "10.0.0.9");
  EXPECT_EQ(Rec.RemoteUdpPort, 6767);
  EXPECT_EQ(toolkit::FieldText(Rec.Name, NameWidth), "");
  EXPECT_EQ(toolkit::FieldText(Rec.MacAddress, MacAddressWidth), "");
  EXPECT_EQ(Rec.SensorCount, 0);
  EXPECT_EQ(Rec.CommandPort, 0);
  EXPECT_EQ(Rec.HttpPort, 0);
  EXPECT_EQ(Rec.UdpPort, 0);
  EXPECT_EQ(Rec.Location, ' ');
  // The raw six bytes are compared, so the NUL padding after the blank is checked too.
  EXPECT_EQ(std::string(Rec.Version, VersionWidth), std::string(" \0\0\0\0\0", VersionWidth));
}

// Each known child fills one field, "ER" names the repeater type, and the unknown child Other is
// passed over.
TEST_F(DiscoveryRecord, EveryChildFillsItsField) {
  ASSERT_TRUE(
      Parse("<ID>Hall</ID><Type>ER</Type><NoSens>12</NoSens><IP>10.0.0.5</IP><CmdP>10001</CmdP>"
            "<HP>80</HP><UDPP>6768</UDPP><Mac>00-11-22</Mac><Loc>R</Loc><Ver>2.1</Ver><Other>x</Other>"));
  EXPECT_EQ(toolkit::FieldText(Rec.Name, NameWidth), "Hall");
  EXPECT_EQ(Rec.Type, DeviceType::EthernetKreloRepeater);
  EXPECT_EQ(Rec.SensorCount, 12);
  EXPECT_EQ(toolkit::FieldText(Rec.IpAddress, AddressWidth), "10.0.0.5");
  EXPECT_EQ(Rec.CommandPort, 10001);
  EXPECT_EQ(Rec.HttpPort, 80);
  EXPECT_EQ(Rec.UdpPort, 6768);
  EXPECT_EQ(toolkit::FieldText(Rec.MacAddress, MacAddressWidth), "00-11-22");
  EXPECT_EQ(Rec.Location, 'R');
  EXPECT_EQ(toolkit::FieldText(Rec.Version, VersionWidth), "2.1");
}

// Rejected: a root named other than "DISC" (case counts), DISC nested in another element, an
// unclosed document, plain text and empty text.
TEST_F(DiscoveryRecord, RejectsOtherDocuments) {
  EXPECT_FALSE(ParseReply(Parser, "<disc/>", "", 0));
  EXPECT_FALSE(ParseReply(Parser, "<X><DISC/></X>", "", 0));
  EXPECT_FALSE(ParseReply(Parser, "<DISC><ID>", "", 0));
  EXPECT_FALSE(ParseReply(Parser, "no tags", "", 0));
  EXPECT_FALSE(ParseReply(Parser, "", "", 0));
}

TEST_F(DiscoveryRecord, TypeCodes) {
  struct {
    const char* Text;
    int Code;
  } const cases[] = {{"KM", 1}, {"km", 0}, {"TM", 2}, {"Tm", 0}, {"APP", 3}, {"app", 3}, {"aPp", 3},
                     {"ER", 4}, {"er", 4}, {"DV", 5}, {"dv", 5}, {"XX", 0},  {"", 0},    {" KM", 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Parse(std::string("<Type>") + c.Text + "</Type>"));
    EXPECT_EQ(static_cast<int>(Rec.Type), c.Code) << c.Text;
  }
  // An unknown text keeps what an earlier Type gave; of repeated children the last counts.
  ASSERT_TRUE(Parse("<Type>KM</Type><Type>zz</Type>"));
  EXPECT_EQ(Rec.Type, DeviceType::KreloManager);
  ASSERT_TRUE(Parse("<Type>KM</Type><Type>dv</Type>"));
  EXPECT_EQ(Rec.Type, DeviceType::Dovrane);
  EXPECT_STREQ(TypeAbbreviation(DeviceType::EthernetKreloRepeater), "EKR");
  EXPECT_STREQ(TypeName(DeviceType::EthernetKreloRepeater), "Ethernet Krelo Repeater");
  EXPECT_STREQ(TypeAbbreviation(static_cast<DeviceType>(200)), "???");
  EXPECT_STREQ(TypeName(static_cast<DeviceType>(200)), "Unknown");
}

TEST_F(DiscoveryRecord, Integers) {
  struct {
    const char* Text;
    int32_t Value;
  } const cases[] = {{"12", 12},
                     {"  12", 12},
                     {"-5", -5},
                     {"+7", 7},
                     {"12 ", 0},
                     {"", 0},
                     {"abc", 0},
                     {"1x", 0},
                     {"2147483647", 2147483647},
                     {"2147483648", 0},
                     {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Parse(std::string("<NoSens>") + c.Text + "</NoSens>"));
    EXPECT_EQ(Rec.SensorCount, c.Value) << "'" << c.Text << "'";
  }
}

TEST_F(DiscoveryRecord, TextsCutToTheirWidth) {
  const std::string id40 = "0123456789abcdefghijABCDEFGHIJ0123456789";
  ASSERT_TRUE(Parse("<IP>1.2.3.4</IP><ID>" + id40 + "</ID><NoSens>3</NoSens><Ver>1.2.3.4</Ver><Loc>XYZ</Loc>"));
  EXPECT_EQ(std::string(Rec.Name, NameWidth), id40.substr(0, NameWidth));
  EXPECT_EQ(toolkit::FieldText(Rec.IpAddress, AddressWidth), "1.2.3.4");
  EXPECT_EQ(Rec.SensorCount, 3);
  // Full width: no NUL at all.
  EXPECT_EQ(std::string(Rec.Version, VersionWidth), "1.2.3.");
  EXPECT_EQ(Rec.Location, 'X');

  ASSERT_TRUE(Parse("<IP>192.168.100.200:8080</IP><Mac>" + id40 + "</Mac>"));
  // The address keeps its first 16 characters, ending in the colon, and the IP child never touches
  // the remote address taken from the sender.
  EXPECT_EQ(std::string(Rec.IpAddress, AddressWidth), "192.168.100.200:");
  EXPECT_EQ(toolkit::FieldText(Rec.RemoteIpAddress, AddressWidth), "10.0.0.9");
  EXPECT_EQ(std::string(Rec.MacAddress, MacAddressWidth), id40.substr(0, MacAddressWidth));
}

TEST_F(DiscoveryRecord, TextsUsedAsGiven) {
  // Spaces around the name are kept, and the attribute on Mac does not change its text.
  ASSERT_TRUE(Parse("<ID> Hall </ID><Loc></Loc><Mac a=\"1\">m</Mac><Ver><b>9</b></Ver>"));
  EXPECT_EQ(toolkit::FieldText(Rec.Name, NameWidth), " Hall ");
  EXPECT_EQ(Rec.Location, ' ');  // an empty Loc keeps the blank
  EXPECT_EQ(toolkit::FieldText(Rec.MacAddress, MacAddressWidth), "m");
  EXPECT_EQ(toolkit::FieldText(Rec.Version, VersionWidth), "");  // Ver's own text is empty; its child is ignored
}

TEST(IPv4, NumberToText) {
  // The high byte is written first. Each of the three addresses below turns back into the same
  // number.
  EXPECT_EQ(Ipv4ToText(0xC0A80101), "192.168.1.1");
  EXPECT_EQ(Ipv4ToText(0), "0.0.0.0");
  EXPECT_EQ(Ipv4ToText(0xFFFFFFFF), "255.255.255.255");
  for (uint32_t a : {0x7F000001u, 0x0A0001FEu, 0xE0FFFFFFu}) EXPECT_EQ(TextToIpv4(Ipv4ToText(a)), a);
}

TEST(IPv4, TextToNumber) {
  struct {
    const char* Text;
    uint32_t Value;
  } const cases[] = {
      {"192.168.1.1", 0xC0A80101},
      {"10.1", 0x0A000001},  // last part fills the remaining bytes
      {"10.1.2", 0x0A010002},
      {"1.300", 0x0100012C},      // 300 fits the three bytes it fills
      {"1.2.3.300", 0x0102032C},  // cut to its one byte: 44
      {"300.1.1.1", 0x2C010101},
      {"3232235777", 0xC0A80101},  // one part fills all four bytes
      {"0xC0.0XA8.0x1.0x01", 0xC0A80101},
      {"0xC0A80101", 0xC0A80101},
      {"012.0.0.1", 0x0A000001},  // octal
      {"08.0.0.1", 0x08000001},   // not octal: decimal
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
  // The text is shown in quotes so that the empty and leading-space cases can be seen when one
  // fails.
  for (const auto& c : cases) EXPECT_EQ(TextToIpv4(c.Text), c.Value) << "'" << c.Text << "'";
}

}  // namespace
