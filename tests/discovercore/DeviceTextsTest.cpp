// How a device record is shown: list row, properties rows and the listing's CSV.
#include <gtest/gtest.h>

#include "SampleDevice.h"
#include "discover/core/DeviceTexts.h"
#include "toolkit/Text.h"

using namespace discover;

TEST(DeviceTexts, RowTexts) {
  const auto row = DeviceRowTexts(Device(2, "00A1"));
  EXPECT_EQ(row[0], "TM");
  EXPECT_EQ(row[1], "Hall 00A1");
  EXPECT_EQ(row[2], "00A1");
  EXPECT_EQ(row[3], "192.168.1.9");
}

TEST(DeviceTexts, PropertiesPerType) {
  struct Case {
    uint8_t type;
    const char *name, *cmd, *http, *sens;
  } cases[] = {
      {0, "Unknown", "10001", "8080", "12"},
      {1, "Krelo Manager", "10001", "8080", "12"},
      {2, "Tessar Manager", "10001", "8080", "12"},
      {3, "Application", " ", " ", " "},
      {4, "Ethernet Krelo Repeater", "10001", "na", "na"},
      {5, "Dovrane", "10001", "8080", "na"},
  };
  for (const Case& c : cases) {
    const auto t = PropertyTexts(Device(c.type, "M1"));
    EXPECT_EQ(t[0], c.name);
    EXPECT_EQ(t[5], c.cmd) << c.name;
    EXPECT_EQ(t[6], c.http) << c.name;
    EXPECT_EQ(t[9], c.sens) << c.name;
    // Rows that do not depend on the type.
    EXPECT_EQ(t[1], "Hall M1");
    EXPECT_EQ(t[2], "M1");
    EXPECT_EQ(t[3], "192.168.1.9");
    EXPECT_EQ(t[4], "10.0.0.5");
    EXPECT_EQ(t[7], "6768");
    EXPECT_EQ(t[8], "6767");
    EXPECT_EQ(t[10], "B");
    EXPECT_EQ(t[11], "2.6.1");
  }
}

TEST(DeviceTexts, PropertiesOfAnEmptyReplyAndFullWidthFields) {
  DeviceRecord rec;  // an empty "DISC" element
  rec.CommandPort = -5;
  auto t = PropertyTexts(rec);
  EXPECT_EQ(t[0], "Unknown");
  EXPECT_EQ(t[5], "-5");
  EXPECT_EQ(t[9], "0");   // no "NoSens" element
  EXPECT_EQ(t[10], " ");  // no "Loc"
  EXPECT_EQ(t[11], " ");  // no "Ver"
  toolkit::SetField(rec.Version, VersionWidth, "1.2.3.4");
  toolkit::SetField(rec.Name, NameWidth, std::string(40, 'x'));
  t = PropertyTexts(rec);
  EXPECT_EQ(t[11], "1.2.3.");  // six characters, no NUL
  EXPECT_EQ(t[1], std::string(30, 'x'));
}

TEST(DeviceTexts, CsvQuotesAndNeutralisesNetworkText) {
  EXPECT_EQ(CsvField("Hall 1"), "Hall 1");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("x\x1b[2Jy\r\n\x7f"), "x?[2Jy???");
  EXPECT_EQ(CsvField("\x9b"
                     "1m"),
            "?1m");                               // C1 escape
  EXPECT_EQ(CsvField("Caf\xe9"), "Caf\xc3\xa9");  // Latin-1 -> UTF-8
  EXPECT_EQ(ListingHeader(),
            "Type,Name,Serial No,IP Address,Remote IP Address,Command Port,Http Port,UDP Port,"
            "Remote UDP Port,Number of Sensors,Repeater,Version\n");
  EXPECT_EQ(ListingLine(Device(4, "M,2")),
            "Ethernet Krelo Repeater,\"Hall M,2\",\"M,2\",192.168.1.9,10.0.0.5,10001,na,6768,6767,"
            "na,B,2.6.1\n");
}

TEST(DeviceTexts, JsonHasTheCsvFieldsWithNumbersAndNulls) {
  EXPECT_EQ(ListingJson(Device(1, "00-11")),
            "{\"type\":\"Krelo Manager\",\"name\":\"Hall 00-11\",\"serialNo\":\"00-11\",\"ipAddress\":\"192.168.1.9\","
            "\"remoteIpAddress\":\"10.0.0.5\",\"commandPort\":10001,\"httpPort\":8080,\"udpPort\":6768,"
            "\"remoteUdpPort\":6767,\"sensorCount\":12,\"repeater\":\"B\",\"version\":\"2.6.1\"}\n");
  // What the CSV leaves blank or shows as "na" is null; so are empty texts.
  const std::string app = ListingJson(Device(3, ""));
  EXPECT_NE(app.find("\"serialNo\":null,"), std::string::npos) << app;
  EXPECT_NE(app.find("\"commandPort\":null,\"httpPort\":null,\"udpPort\":6768,"), std::string::npos) << app;
  EXPECT_NE(app.find("\"sensorCount\":null,"), std::string::npos) << app;
  EXPECT_NE(ListingJson(Device(4, "R")).find("\"httpPort\":null"), std::string::npos);
  EXPECT_NE(ListingJson(DeviceRecord{}).find("\"repeater\":null,\"version\":null}"), std::string::npos);
  // Network text: quotes and backslashes escaped, control characters as \u escapes, Latin-1 as UTF-8.
  DeviceRecord odd = Device(1, "q\"\\\x1b[2J\n\xe9");
  EXPECT_NE(ListingJson(odd).find("\"serialNo\":\"q\\\"\\\\\\u001b[2J\\u000a\xc3\xa9\""), std::string::npos)
      << ListingJson(odd);
}

TEST(DeviceTexts, ReplySourceDiffers) {
  EXPECT_TRUE(ReplySourceDiffers(Device(1, "A", "10.0.0.5")));  // reports 192.168.1.9
  EXPECT_FALSE(ReplySourceDiffers(Device(1, "A", "192.168.1.9")));
  DeviceRecord silent = Device(1, "A");
  toolkit::SetField(silent.IpAddress, AddressWidth, "");
  EXPECT_FALSE(ReplySourceDiffers(silent));  // reports none: nothing to compare
}
