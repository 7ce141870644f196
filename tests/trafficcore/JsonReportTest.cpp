// The JSON account of a run: readings with their figures after the core applied them,
// rejected lines with their reason, and texts that stay valid JSON whatever their bytes.
#include <gtest/gtest.h>

#include "CoreRig.h"
#include "toolkit/DateTime.h"
#include "traffic/core/JsonReport.h"

using namespace traffic;

namespace {

// Prefixing "cc" adds a repeater, and comma fields after the packet give the entry number, entry
// name and sensor name.
const std::string Dual = "1078563412000000000000CFBB00";  // type 10, serial 0x10345678

struct JsonRig : CoreRig {
  // A fixed clock makes every time in the expected JSON exact; Advance moves it by whole seconds.
  JsonRig() { Clock.Set(toolkit::EncodeDateTime(2026, 6, 14, 10, 2, 5, 31)); }
  // Returns only what this line produced by taking the report text and leaving it empty for the
  // next call.
  std::string Take(const std::string& line, const LineOrigin& origin = {254, "Local"}) {
    Report.Take(line, origin);
    return std::exchange(Report.Text(), {});
  }
  JsonReport Report{Core, Clock};
};

TEST(JsonReport, AReadingCarriesItsFiguresAfterItWasApplied) {
  JsonRig rig;
  EXPECT_EQ(rig.Take("cc" + Dual + ",3,Lobby,Tank 1"),
            "{\"type\":\"reading\",\"time\":\"2026-06-14T10:02:05.031\",\"serial\":\"0000000010345678\","
            "\"kind\":\"DualCounter\",\"sensor\":\"Tank 1\",\"entry\":3,\"entryName\":\"Lobby\","
            "\"repeater\":\"c\",\"crc\":17456,\"duplicate\":false,\"gap\":null,\"link\":\"Local\"}\n");
  // Three seconds later the same packet is a duplicate with gap 3; with no fields, the entry
  // number and name come from the origin, while the sensor name stays "Tank 1".
  rig.Advance(3);
  // The same packet again within DuplicateTimeSec, from a link line without fields.
  EXPECT_EQ(rig.Take(Dual, {253, "TCP/IP: 10.0.0.9|1000"}),
            "{\"type\":\"reading\",\"time\":\"2026-06-14T10:02:08.031\",\"serial\":\"0000000010345678\","
            "\"kind\":\"DualCounter\",\"sensor\":\"Tank 1\",\"entry\":253,"
            "\"entryName\":\"TCP/IP: 10.0.0.9|1000\",\"repeater\":null,\"crc\":17456,\"duplicate\":true,"
            "\"gap\":3,\"link\":\"TCP/IP: 10.0.0.9|1000\"}\n");
  // A trailing comma gives an empty entry field, written as null with an empty name; 60 s on, the
  // reading is no longer a duplicate.
  rig.Advance(60);
  EXPECT_NE(rig.Take(Dual + ",")
                .find("\"entry\":null,\"entryName\":\"\",\"repeater\":null,\"crc\":17456,"
                      "\"duplicate\":false,\"gap\":60,"),
            std::string::npos);
}

TEST(JsonReport, RejectedLinesSayWhy) {
  JsonRig rig;
  std::string badCrc = Dual;
  // Changing one hex digit fails the check; origin 255 shows as entry null, whereas the default
  // origin 254 shows as 254 below.
  badCrc[22] = '0';
  EXPECT_EQ(rig.Take(badCrc, {255, "Serial: 2"}),
            "{\"type\":\"rejected\",\"time\":\"2026-06-14T10:02:05.031\",\"reason\":\"check\","
            "\"link\":\"Serial: 2\",\"entry\":null,\"line\":\"" +
                badCrc + "\"}\n");
  EXPECT_EQ(rig.Take("\nERR\x1B \"17\"\\"),
            "{\"type\":\"rejected\",\"time\":\"2026-06-14T10:02:05.031\",\"reason\":\"malformed\","
            "\"link\":\"Local\",\"entry\":254,\"line\":\"\\u000AERR\\u001B \\\"17\\\"\\\\\"}\n");
  EXPECT_EQ(rig.Model.ReadCount, 0u);
}

TEST(JsonReport, ReadingsTheCoreDoesNotStoreGetNoObject) {
  JsonRig rig;
  // With an entry filter that Lobby does not match, the core keeps no reading and the report
  // writes nothing.
  rig.Core.EntryFilter = "Hall";
  EXPECT_EQ(rig.Take(Dual + ",3,Lobby"), "");
}

// The headless run hands the core's silence changes to the report.
TEST(JsonReport, SilenceChangesCarryTheSensorAndItsLastReception) {
  JsonRig rig;
  rig.Take(Dual + ",3,Lobby,Tank 1");
  rig.Advance(60);
  rig.Take(Dual + ",3,Lobby,Tank 1");
  // Two readings 60 s apart give averageGap 60.00; 181 s of silence after the second, ExpiryTick
  // reports one silence change, dated 10:03:05.031 + 181 s.
  rig.Advance(181);
  rig.Core.ExpiryTick();
  ASSERT_EQ(rig.View.Silences.size(), 1u);
  rig.Report.AppendSilence(rig.View.Silences[0]);
  EXPECT_EQ(std::exchange(rig.Report.Text(), {}),
            "{\"type\":\"silent\",\"time\":\"2026-06-14T10:06:06.031\",\"serial\":\"0000000010345678\","
            "\"kind\":\"DualCounter\",\"sensor\":\"Tank 1\",\"lastHeard\":\"2026-06-14T10:03:05.031\","
            "\"silentSec\":181,\"averageGap\":60.00}\n");
  // A reading 19 s later ends the silence with a "heard" object: 181 + 19 = 200 silent seconds.
  rig.Advance(19);
  rig.Take(Dual);
  ASSERT_EQ(rig.View.Silences.size(), 2u);
  rig.Report.AppendSilence(rig.View.Silences[1]);
  EXPECT_EQ(rig.Report.Text(),
            "{\"type\":\"heard\",\"time\":\"2026-06-14T10:06:25.031\",\"serial\":\"0000000010345678\","
            "\"kind\":\"DualCounter\",\"sensor\":\"Tank 1\",\"lastHeard\":\"2026-06-14T10:03:05.031\","
            "\"silentSec\":200,\"averageGap\":60.00}\n");
}

TEST(JsonStrings, EveryByteGivesValidJson) {
  std::string out;
  // Bytes above 0x7F are taken as Latin-1 and written as UTF-8 (0xE9 becomes C3 A9); 0x7F is
  // escaped like a control byte.
  AppendJsonString(out, std::string("a\"b\\c\x01\x7F\xE9\xFF", 9));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\u0001\\u007F\xC3\xA9\xC3\xBF\"");
}

}  // namespace
