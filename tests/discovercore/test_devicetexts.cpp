/*
 * Checks the table row texts, property texts, CSV listing, device list merging and launch commands
 * built from a TDeviceRec. The local Device helper fills every field and puts the serial text into
 * the name as well, so each test can tell fields apart by their values. The property texts are
 * checked per device type, showing which rows change with the type and which always show the
 * record's field. The list merges records whose Mac text matches exactly with case, and a type
 * filter drops records before they are stored.
 */
#include <gtest/gtest.h>

#include "DeviceTexts.h"
#include "LaunchCommands.h"
#include "toolkit/Text.h"

namespace {

// Fills a TDeviceRec field by field; SetField writes each text into its fixed-width character
// array with the given width.
TDeviceRec Device(uint8_t type, const std::string& mac, const std::string& remoteIP = "10.0.0.5") {
  TDeviceRec rec;
  rec.DevType = type;
  toolkit::SetField(rec.Mac, MacWidth, mac);
  toolkit::SetField(rec.ID, IDWidth, "Hall " + mac);
  toolkit::SetField(rec.IP, IPWidth, "192.168.1.9");
  toolkit::SetField(rec.RemoteIP, IPWidth, remoteIP);
  rec.RemoteUDPPort = 6767;
  rec.NoSens = 12;
  rec.CmdP = 10001;
  rec.HP = 8080;
  rec.UDPP = 6768;
  rec.Loc = 'B';
  toolkit::SetField(rec.Ver, VerWidth, "2.6.1");
  return rec;
}

}  // namespace

TEST(DeviceTexts, RowTexts) {
  // Row order is type short name, name, Mac, then address; type 2 shows as "TM".
  const auto row = DeviceRowTexts(Device(2, "00A1"));
  EXPECT_EQ(row[0], "TM");
  EXPECT_EQ(row[1], "Hall 00A1");
  EXPECT_EQ(row[2], "00A1");
  EXPECT_EQ(row[3], "192.168.1.9");
}

TEST(DeviceTexts, PropertiesPerType) {
  struct TCase {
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
  // Only the command port, HTTP port and sensor rows depend on the type. Type 3 shows one blank
  // for each, type 4 shows "na" for the HTTP port and sensors, and type 5 shows "na" for sensors
  // only.
  for (const TCase& c : cases) {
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
  // In a default record the numbers are zero and the texts are empty. The missing one-character
  // location and the missing version each show as a single blank, while the missing sensor count
  // shows 0.
  TDeviceRec rec;  // an empty "DISC" element
  // A negative port is printed as a signed number, not wrapped to a large unsigned value.
  rec.CmdP = -5;
  auto t = PropertyTexts(rec);
  EXPECT_EQ(t[0], "Unknown");
  EXPECT_EQ(t[5], "-5");
  EXPECT_EQ(t[9], "0");   // no "NoSens" element
  EXPECT_EQ(t[10], " ");  // no "Loc"
  EXPECT_EQ(t[11], " ");  // no "Ver"
  // Texts longer than a field's width are cut, so FieldText must stop at the width when no
  // terminator fits: the version keeps six characters and the name keeps thirty.
  toolkit::SetField(rec.Ver, VerWidth, "1.2.3.4");
  toolkit::SetField(rec.ID, IDWidth, std::string(40, 'x'));
  t = PropertyTexts(rec);
  EXPECT_EQ(t[11], "1.2.3.");  // six characters, no NUL
  EXPECT_EQ(t[1], std::string(30, 'x'));
}

TEST(DeviceTexts, CsvQuotesAndNeutralisesNetworkText) {
  // CsvField quotes a value only when it holds a comma or quote, and doubles the quotes inside it.
  // Control characters, DEL and C1 bytes each become '?', and other high bytes are read as Latin-1
  // and written as UTF-8.
  EXPECT_EQ(CsvField("Hall 1"), "Hall 1");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("x\x1b[2Jy\r\n\x7f"), "x?[2Jy???");
  EXPECT_EQ(CsvField("\x9b" "1m"), "?1m");           // C1 escape
  EXPECT_EQ(CsvField("Caf\xe9"), "Caf\xc3\xa9");       // Latin-1 -> UTF-8
  EXPECT_EQ(ListingHeader(),
            "Type,Name,Serial No,IP Address,Remote IP Address,Command Port,Http Port,UDP Port,"
            "Remote UDP Port,Number of Sensors,Repeater,Version\n");
  // The listing line spells out the type name, quotes the name and Mac that contain a comma, and
  // shows type 4's "na" entries as the property texts do.
  EXPECT_EQ(ListingLine(Device(4, "M,2")),
            "Ethernet Krelo Repeater,\"Hall M,2\",\"M,2\",192.168.1.9,10.0.0.5,10001,na,6768,6767,"
            "na,B,2.6.1\n");
}

TEST(DeviceList, MergesByMacAndFilters) {
  TDeviceList list;
  // Starts at 99 so the test can see Add overwrite it with the slot of the added or merged record.
  std::size_t index = 99;
  EXPECT_EQ(list.Add(Device(1, "A"), 0, index), TAddResult::Added);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(list.Add(Device(2, "B"), 0, index), TAddResult::Added);
  EXPECT_EQ(index, 1u);
  TDeviceRec again = Device(1, "B", "10.0.0.77");
  // This has the same Mac as slot 1 but a different type and address. It is merged in place, the
  // index stays 1, and its fields replace the stored ones.
  EXPECT_EQ(list.Add(again, 0, index), TAddResult::Merged);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(toolkit::FieldText(list.At(1).RemoteIP, IPWidth), "10.0.0.77");  // the newer record wins
  EXPECT_EQ(list.Add(Device(1, "b"), 0), TAddResult::Added);        // Mac compared with case
  EXPECT_EQ(list.Count(), 3u);
  // Two devices without a Mac are taken for one.
  EXPECT_EQ(list.Add(Device(1, ""), 0), TAddResult::Added);
  EXPECT_EQ(list.Add(Device(3, ""), 0), TAddResult::Merged);
  EXPECT_EQ(list.Count(), 4u);

  TDeviceList filtered;
  // A filter of 2 keeps type 2 only, and -1 here lets nothing through. Filter 0, used above,
  // accepted every type.
  EXPECT_EQ(filtered.Add(Device(1, "A"), 2), TAddResult::Ignored);
  EXPECT_EQ(filtered.Add(Device(2, "A"), 2), TAddResult::Added);
  EXPECT_EQ(filtered.Add(Device(2, "C"), -1), TAddResult::Ignored);  // typed filter text
  EXPECT_EQ(filtered.Count(), 1u);
}

// The URL and traffic expectations match the other launch tests, here set through the HP and CmdP
// fields.
TEST(LaunchCommands, BrowseAndTraffic) {
  TDeviceRec rec = Device(1, "A");
  EXPECT_EQ(BrowseUrl(rec), "http://10.0.0.5:8080");
  rec.HP = 80;
  EXPECT_EQ(BrowseUrl(rec), "http://10.0.0.5");
  rec.HP = 0;
  EXPECT_EQ(BrowseUrl(rec), "http://10.0.0.5:0");
  const TLaunchCommand t = TrafficCommand("/opt/snt/Traffic", rec);
  EXPECT_EQ(t.Program, "/opt/snt/Traffic");
  EXPECT_EQ(t.Args, std::vector<std::string>{"-A10.0.0.5:10001"});
}

TEST(LaunchCommands, ToolTemplatesKeepEveryArgumentApart) {
  const TDeviceRec rec = Device(1, "A", "10.0.0.5");
  TLaunchCommand c = ToolCommand("x-terminal-emulator -e telnet %IP% %PORT%", rec);
  EXPECT_EQ(c.Program, "x-terminal-emulator");
  EXPECT_EQ(c.Args, (std::vector<std::string>{"-e", "telnet", "10.0.0.5", "10001"}));
  c = ToolCommand("  \"/opt/my term\"  --title \"Device %IP%\" /t %IP%:%PORT% \"\" ", rec);
  EXPECT_EQ(c.Program, "/opt/my term");
  EXPECT_EQ(c.Args, (std::vector<std::string>{"--title", "Device 10.0.0.5", "/t", "10.0.0.5:10001", ""}));
  EXPECT_TRUE(ToolCommand("   ", rec).Program.empty());
  // A substituted address is one element even with blanks or placeholders in it.
  const TDeviceRec odd = Device(1, "A", "1 %PORT%; rm x");
  c = ToolCommand("telnet %IP%", odd);
  EXPECT_EQ(c.Args, std::vector<std::string>{"1 %PORT%; rm x"});
}
