#include <gtest/gtest.h>

#include "EarlyExitChecks.h"
#include "traffic/core/CommandLine.h"

using namespace traffic;

namespace {

struct Case {
  std::vector<std::string> args;
  std::vector<LinkRequest> links;
  int localPort;
};

void PrintTo(const Case& c, std::ostream* os) {
  if (c.args.empty()) *os << "(none)";
  for (const auto& a : c.args) *os << "'" << a << "' ";
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, OpensTheListedLinksAndSetsTheLocalRelayPort) {
  const Case& c = GetParam();
  CommandLine result = ParseCommandLine(c.args);
  ASSERT_EQ(result.Links.size(), c.links.size());
  for (std::size_t i = 0; i < c.links.size(); ++i) {
    EXPECT_EQ(result.Links[i].Host, c.links[i].Host) << i;
    EXPECT_EQ(result.Links[i].Port, c.links[i].Port) << i;
  }
  EXPECT_EQ(result.LocalRelayPort, c.localPort);
}

const std::string Long99(99, 'h');

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{{}, {}, 1070}, Case{{"-A10.0.0.9:1000"}, {{"10.0.0.9", 1000}}, 1000},
        Case{{"-A10.0.0.7"}, {{"10.0.0.7", 1070}}, 1070}, Case{{"-A10.0.0.7:abc"}, {{"10.0.0.7", 1070}}, 1070},
        Case{{"-A10.0.0.7:"}, {{"10.0.0.7", 1070}}, 1070}, Case{{"-Ahost:1000:2000"}, {{"host", 1070}}, 1070},
        // A port a socket cannot use falls back like a non-numeric one.
        Case{{"-A10.0.0.7:0"}, {{"10.0.0.7", 1070}}, 1070}, Case{{"-A10.0.0.7:70000"}, {{"10.0.0.7", 1070}}, 1070},
        Case{{"-I"}, {{"127.0.0.1", 1070}}, 1070}, Case{{"-I2000"}, {{"127.0.0.1", 2000}}, 2000},
        Case{{"-Ix"}, {}, 1070}, Case{{"-I0"}, {}, 1070}, Case{{"-I-5"}, {}, 1070}, Case{{"-I65536"}, {}, 1070},
        Case{{"-a10.0.0.9", "-i", "A", "x-A1"}, {}, 1070},
        Case{{"-A10.0.0.7:1000", "-A10.0.0.8:1001"}, {{"10.0.0.7", 1000}, {"10.0.0.8", 1001}}, 1001},
        // A bad "-I" leaves the port an earlier option chose.
        Case{{"-A10.0.0.7:1500", "-Ix"}, {{"10.0.0.7", 1500}}, 1500},
        Case{{"-I3000", "-A10.0.0.7"}, {{"127.0.0.1", 3000}, {"10.0.0.7", 1070}}, 1070},
        // Only the first 100 characters after "-A" count: the port is cut to "12".
        Case{{"-A" + Long99 + ":1234"}, {{Long99, 1070}}, 1070},
        Case{{"-A" + std::string(97, 'h') + ":1234"}, {{std::string(97, 'h'), 12}}, 12}));

}  // namespace

namespace {

TEST(DialogPort, NumberAsTypedElseTheRelayPort) {
  EXPECT_EQ(DialogPort("1000"), 1000);
  EXPECT_EQ(DialogPort("70000"), 70000);  // refused later, when the link opens
  EXPECT_EQ(DialogPort("abc"), 1070);
  EXPECT_EQ(DialogPort(""), 1070);
}

TEST(MenuEndpoint, HostBeforeFirstBarAndPortOr1000) {
  struct EndpointCase {
    std::string caption, host;
    int port;
  } cases[] = {
      {"127.0.0.1|1070", "127.0.0.1", 1070},
      {"10.0.0.5|abc", "10.0.0.5", 1000},
      {"myhost", "myhost", 1000},
      {"h|1|2", "h", 1000},
      {"|2000", "", 2000},
      {"h|", "h", 1000},
      // Outside 16 bits the port would wrap (70000 to 4464): treated as unreadable.
      {"h|70000", "h", 1000},
      {"h|-5", "h", 1000},
      {"h|0", "h", 1000},
      {"h|65535", "h", 65535},
  };
  for (const EndpointCase& c : cases) {
    LinkRequest r = ParseEndpoint(c.caption);
    EXPECT_EQ(r.Host, c.host) << c.caption;
    EXPECT_EQ(r.Port, c.port) << c.caption;
  }
  EXPECT_EQ(EndpointText("MyHost", 1070), "MyHost|1070");
}

}  // namespace

namespace {

TEST(HeadlessOptions, ValuesFollowWithABlankOrAnEqualsSign) {
  const CommandLine c =
      ParseCommandLine({"--headless", "--replay", "day.cap", "--speed=10", "--record", "out.cap", "--log-dir=logs",
                        "--ini", "site.ini", "--json", "--summary", "sum.csv", "--serial", "/dev/ttyUSB0"});
  EXPECT_TRUE(c.Problems.empty());
  EXPECT_TRUE(c.Headless);
  EXPECT_EQ(c.ReplayFile, "day.cap");
  EXPECT_EQ(c.Speed, 10.0);
  EXPECT_EQ(c.RecordFile, "out.cap");
  EXPECT_EQ(c.LogDir, "logs");
  EXPECT_EQ(c.IniFile, "site.ini");
  EXPECT_TRUE(c.Json);
  EXPECT_EQ(c.SummaryFile, "sum.csv");
  EXPECT_EQ(c.SerialDevices, std::vector<std::string>{"/dev/ttyUSB0"});
  EXPECT_EQ(ParseCommandLine({"--speed", "max"}).Speed, 0.0);
  EXPECT_EQ(ParseCommandLine({"--speed", "2.5"}).Speed, 2.5);
  EXPECT_FALSE(ParseCommandLine({}).Speed.has_value());
}

TEST(HeadlessOptions, WhatCannotStartIsSaid) {
  const struct {
    std::vector<std::string> args;
    const char* problem;  // a part of it; "" = none
  } cases[] = {
      {{"--headless", "-I"}, ""},
      {{"--headless", "--replay", "a.cap"}, ""},
      {{"--headless", "--serial", "3", "-A10.0.0.9"}, ""},
      {{"--headless"}, "no source"},
      {{"--headless", "--replay", "a.cap", "-I"}, "cannot be mixed"},
      {{"--headless", "-I", "--speed", "10"}, "--speed needs --replay"},
      {{"--headless", "--replay", "a.cap", "--speed", "0"}, "--speed 0"},
      {{"--headless", "--replay", "a.cap", "--speed", "fast"}, "--speed fast"},
      {{"--headless", "--replay"}, "--replay needs FILE"},
      {{"--headless", "--replay", "--json"}, "--replay needs FILE"},
      {{"--headless", "--replay=", "-I"}, "--replay needs FILE"},
      {{"--headless", "-I", "--jsn"}, "unknown option --jsn"},
      {{"--headless", "-I", "--json=yes"}, "--json takes no value"},
      {{"--headless", "-I", "stray"}, "unknown argument stray"},
      {{"--headless", "--replay", "a", "--replay", "b"}, "more than once"},
  };
  for (const auto& c : cases) {
    const std::string problem = HeadlessProblem(ParseCommandLine(c.args));
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(problem, "") << c.args.back();
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

}  // namespace

#include "toolkit/Version.h"
#include "traffic/core/TrafficUsage.h"

namespace {

// What the command line answers before anything starts: argument vectors to the exit
// code and the start of what is printed; none where the program goes on.
TEST(AnswerBeforeStart, HelpVersionAndBadOptions) {
  const EarlyExitCase cases[] = {
      {{}, std::nullopt, "", ""},
      {{"-A10.0.0.9:1000", "-I2000", "--record", "day.cap"}, std::nullopt, "", ""},
      // The legacy window passes over what is no option of its table.
      {{"-a10.0.0.9", "-i", "A", "x-A1", "/S", "-h"}, std::nullopt, "", ""},
      {{"--headless", "stray"}, std::nullopt, "", ""},  // the headless monitor refuses it itself
      {{"--help"}, 0, "Usage: Traffic [-Aaddress[:port]]...", ""},
      {{"-A10.0.0.9", "--help", "--bogus"}, 0, "Usage: Traffic", ""},
      {{"--version"}, 0, "Traffic " SNT_VERSION "\n", ""},
      {{"--man"}, 0, ".TH TRAFFIC 1", ""},
      {{"--bogus"}, 1, "", "Traffic: unknown option --bogus\nTry 'Traffic --help' for the options.\n"},
      {{"-I", "--json=yes"}, 1, "", "Traffic: --json takes no value\nTry 'Traffic --help' for the options.\n"},
      {{"--record"}, 1, "", "Traffic: --record needs FILE\nTry 'Traffic --help' for the options.\n"},
      // The headless monitor refuses a bad option itself, with its own exit code.
      {{"--headless", "--replay", "a.cap", "--speed", "fast"}, std::nullopt, "", ""},
  };
  for (const EarlyExitCase& c : cases) ExpectEarlyExit(c, AnswerBeforeStart(ParseCommandLine(c.args)));
}

// --help and the manual page list every option the table parses, the settings file and
// the exit codes.
TEST(AnswerBeforeStart, UsageAndManualPageListEveryOption) {
  const std::string usage = AnswerBeforeStart(ParseCommandLine({"--help"}))->Out;
  const std::string page = AnswerBeforeStart(ParseCommandLine({"--man"}))->Out;
  ExpectUsageAndPageListTheOptions(usage, page, TrafficOptions);
  for (const char* part :
       {"Traffic.INI", "Exit status:\n  0 ", "\n  1 ", "\n  2 ", "Without a window (with --headless):"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // The headless options come after the general ones.
  EXPECT_LT(usage.find("  --version"), usage.find("  --serial"));
}

}  // namespace
