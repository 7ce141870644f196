// The commissioning report's page: its sections and figures, escaped names, and the
// rule that calls a sensor silent.
#include <gtest/gtest.h>

#include <string>

#include "CoreRig.h"
#include "traffic/core/CommissioningReport.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {

// An empty part always matches, since find of an empty string returns 0.
bool Has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

// The empty braces leave the silence settings at their defaults, so every page built here uses the
// same silent-sensor rule that the SilentSensors cases trace.
std::string Report(CoreRig& rig, std::vector<std::string> from = {"Capture /tmp/site.cap"}) {
  return CommissioningReportHtml(rig.Model, ReportSource{rig.Clock.Now(), std::move(from), {}});
}

TEST(CommissioningReport, ShowsTheSiteAndWhereItCameFrom) {
  CoreRig rig;
  rig.Apply(MakeReading(0x11, 1, '\0', 0x1234, "Hall", "Tank"));
  rig.Apply(MakeReading(0x22, 2, 'a', 0x1234, "Roof"));
  rig.Advance(30);
  // The second reading of 0x11 carries a different CRC from the first, 30 s later, so the sensor
  // row below shows 2 receptions with 0 duplicates and 30 s figures.
  rig.Apply(MakeReading(0x11, 1, '\0', 0x2222, "Hall"));
  rig.Advance(10);
  // Two source lines are passed, so the page must join them with a line break in one cell.
  const std::string html = Report(rig, {"Link 127.0.0.1:2101", "Link Serial 1"});

  EXPECT_TRUE(Has(html, "<meta charset=\"ISO-8859-1\">"));
  EXPECT_TRUE(Has(html, "<td>" + toolkit::FormatDateTime("yyyy/mm/dd hh:nn:ss", rig.Clock.Now()) +
                            "</td><td>Link 127.0.0.1:2101<br>Link Serial 1</td>"));
  // The totals are traced from the readings above: entry points Hall and Roof, repeater a, sensors
  // 0x11 and 0x22, and three receptions.
  EXPECT_TRUE(Has(html, "2 entry points, 1 repeater, 2 sensors; 3 receptions held"));
  // Entry points and repeaters with their tree totals.
  EXPECT_TRUE(Has(html, "<td>Hall (1)</td><td>" +
                            toolkit::FormatDateTime("mm/dd hh:nn:ss", rig.Clock.Now() - 10 / 86400.0) +
                            "</td><td align=\"right\">2</td><td align=\"right\">2</td><td align=\"right\">2</td>"));
  EXPECT_TRUE(Has(html, "<td>Roof (2)</td>"));
  EXPECT_TRUE(Has(html, "<td>a</td>"));
  // A sensor row: serial, name, kind, count, duplicates, gaps, age, paths.
  EXPECT_TRUE(Has(html, "<tr bgcolor=\"#ffe2a8\"><td>0000000000000011</td><td>Tank</td><td>" +
                            std::string(KindName(2)) +
                            "</td><td align=\"right\">2</td><td align=\"right\">0</td><td>30</td><td>30</td>"
                            "<td>30.00</td>"));
  // Sensor 0x22 hangs on repeater a and on entry Roof.
  EXPECT_TRUE(Has(html, "<td>Repeater a, Entry Roof</td>"));
  // Each section heading must appear, even where its section holds nothing for this site.
  for (const char* section :
       {"Entry points", "Repeaters", "Sensors", "Silent sensors", "Sensors on a single path", "Coverage"})
    EXPECT_TRUE(Has(html, std::string("<h2>") + section + "</h2>")) << section;
  // The coverage columns follow the device tree: one column per entry point, and one per repeater
  // plus Direct for receptions that came without a repeater.
  EXPECT_TRUE(Has(html,
                  "<h3>By entry point</h3>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
                  "<thead><tr><th>Sensor</th><th>Hall</th><th>Roof</th></tr></thead>"));
  EXPECT_TRUE(Has(html,
                  "<h3>By repeater</h3>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
                  "<thead><tr><th>Sensor</th><th>a</th><th>Direct</th></tr></thead>"));
  // The page must end with the closing tag and a newline, so it is written through to the end.
  EXPECT_TRUE(Has(html, "</html>\n"));
}

TEST(CommissioningReport, EscapesNamesFromRadioLines) {
  CoreRig rig;
  // Both the entry name and the sensor name come from the radio line, so both must be encoded.
  rig.Apply(MakeReading(0x33, 1, '\0', 0x1234, "<script>x</script>", "\"A&B\" <'i'>"));
  const std::string html = Report(rig, {"Capture /tmp/<a>&b.cap"});
  EXPECT_FALSE(Has(html, "<script>"));
  EXPECT_FALSE(Has(html, "<'i'>"));
  EXPECT_TRUE(Has(html, "&lt;script&gt;x&lt;/script&gt;"));
  EXPECT_TRUE(Has(html, "&quot;A&amp;B&quot; &lt;&#39;i&#39;&gt;"));
  EXPECT_TRUE(Has(html, "Capture /tmp/&lt;a&gt;&amp;b.cap"));
  // Exactly these five characters are encoded, with the apostrophe as a numeric entity.
  EXPECT_EQ(HtmlEscape("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
}

TEST(CommissioningReport, EmptySiteSaysNoLinkAndNone) {
  CoreRig rig;
  // With no source lines, the source cell says that no link is open.
  const std::string html = Report(rig, {});
  EXPECT_TRUE(Has(html, "<td>no link open</td>"));
  EXPECT_TRUE(Has(html, "0 entry points, 0 repeaters, 0 sensors; 0 receptions held"));
  // The silent section still explains its rule when no sensor qualifies.
  EXPECT_TRUE(Has(html, "<h2>Silent sensors</h2>\n<p>Not heard"));
  // With no sensors, neither coverage table gets a header row.
  EXPECT_FALSE(Has(html, "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead><tr><th>Sensor</th>"));
}

// Silent: not heard for more than 3 times the average gap, and not before 120 s.
TEST(CommissioningReport, SilentSensors) {
  struct Case {
    const char* name;
    double gap;  // 0: heard once
    double age;
    int32_t limit;
    bool silent;
  };
  // The limit is Factor times the average gap, but never below MinSec, and a sensor is silent only
  // when its age exceeds that limit. With gap 30, 3 × 30 = 90 stays under the floor, so the limit
  // is 120 and age 121 is silent. With gap 60, the limit is 180, so age 180 is not silent and 181
  // is.
  for (const Case c :
       {Case{"heard once, at the floor", 0, 120, 120, false}, Case{"heard once, past the floor", 0, 121, 120, true},
        Case{"short gaps keep the floor", 30, 121, 120, true}, Case{"3 x 60 s", 60, 180, 180, false},
        Case{"past 3 x 60 s", 60, 181, 180, true}}) {
    SCOPED_TRACE(c.name);
    CoreRig rig;
    rig.Apply(1, 1);
    if (c.gap > 0) {
      rig.Advance(c.gap);
      rig.Apply(1, 1, '\0', 0x2222);
    }
    // Age counts from the last reading, so it equals c.age whether the sensor was heard once or
    // twice.
    rig.Advance(c.age);
    const std::vector<SilentSensor> silent = SilentSensors(rig.Model, rig.Clock.Now());
    ASSERT_EQ(silent.size(), c.silent ? 1u : 0u);
    if (!c.silent) continue;
    // Age and Limit are reported in whole seconds.
    EXPECT_EQ(silent[0].Age, static_cast<int32_t>(c.age));
    EXPECT_EQ(silent[0].Limit, c.limit);
  }
}

// The report follows the silence alarm's settings: a larger factor, or the alarm off.
TEST(CommissioningReport, SilentSensorsFollowTheSettings) {
  CoreRig rig;
  rig.Apply(1, 1);
  rig.Advance(60);
  rig.Apply(1, 1, '\0', 0x2222);
  rig.Advance(200);
  // The average gap is 60 s, so the default limit is 180 and age 200 passes it.
  EXPECT_EQ(SilentSensors(rig.Model, rig.Clock.Now()).size(), 1u);
  // A factor of 4 raises the limit to 240, above the age of 200.
  EXPECT_TRUE(SilentSensors(rig.Model, rig.Clock.Now(), {.Factor = 4, .MinSec = 120}).empty());
  // A factor of 0 turns the alarm off rather than falling back to MinSec, because 200 s would
  // exceed 120.
  EXPECT_TRUE(SilentSensors(rig.Model, rig.Clock.Now(), {.Factor = 0, .MinSec = 120}).empty());
  const std::string page = CommissioningReportHtml(
      rig.Model, {.Written = rig.Clock.Now(), .From = {}, .Silence = {.Factor = 2.5, .MinSec = 60}});
  EXPECT_TRUE(Has(page, "Not heard for more than 2.5 times their average gap, and at least 60 s."));
}

TEST(CommissioningReport, ExpiredSensorIsSilentWithoutAge) {
  CoreRig rig;
  rig.Apply(7, 1);
  // 1801 s is just past 30 minutes, so ExpiryTick drops the only reception while the sensor stays
  // in the table.
  rig.Advance(1801);
  rig.Core.ExpiryTick();
  const std::vector<SilentSensor> silent = SilentSensors(rig.Model, rig.Clock.Now());
  ASSERT_EQ(silent.size(), 1u);
  // With no reception held, the age is unknown and is given as -1; the page prints a phrase in its
  // place.
  EXPECT_EQ(silent[0].Age, -1);
  EXPECT_TRUE(
      Has(Report(rig), "<tr bgcolor=\"#f4c2c2\"><td>0000000000000007</td><td></td><td>over 30 minutes ago</td>"));
}

}  // namespace
