// What Discover starts against a device: addresses and argument lists, never a shell line.
#include <gtest/gtest.h>

#include "SampleDevice.h"
#include "discover/core/LaunchCommand.h"

using namespace discover;

TEST(LaunchCommand, BrowseAndTraffic) {
  DeviceRecord rec = Device(1, "A");
  EXPECT_EQ(BrowseUrl(rec), "http://10.0.0.5:8080");
  // Port 80 is left out of the URL, while port 0 is still written as ":0".
  rec.HttpPort = 80;
  EXPECT_EQ(BrowseUrl(rec), "http://10.0.0.5");
  rec.HttpPort = 0;
  EXPECT_EQ(BrowseUrl(rec), "http://10.0.0.5:0");
  const LaunchCommand t = TrafficCommand("/opt/snt/Traffic", rec);
  EXPECT_EQ(t.Program, "/opt/snt/Traffic");
  EXPECT_EQ(t.Args, std::vector<std::string>{"-A10.0.0.5:10001"});
}

TEST(LaunchCommand, ToolTemplatesKeepEveryArgumentApart) {
  const DeviceRecord rec = Device(1, "A", "10.0.0.5");
  LaunchCommand c = ToolCommand("x-terminal-emulator -e telnet %IP% %PORT%", rec);
  EXPECT_EQ(c.Program, "x-terminal-emulator");
  EXPECT_EQ(c.Args, (std::vector<std::string>{"-e", "telnet", "10.0.0.5", "10001"}));
  // The template is split at blanks outside double quotes, and the quotes are removed. A pair of
  // quotes with nothing between them stays as one empty argument.
  c = ToolCommand("  \"/opt/my term\"  --title \"Device %IP%\" /t %IP%:%PORT% \"\" ", rec);
  EXPECT_EQ(c.Program, "/opt/my term");
  EXPECT_EQ(c.Args, (std::vector<std::string>{"--title", "Device 10.0.0.5", "/t", "10.0.0.5:10001", ""}));
  // A template of blanks alone gives an empty program, which is the sign that there is nothing to
  // start.
  EXPECT_TRUE(ToolCommand("   ", rec).Program.empty());
  // A substituted address is one element even with blanks or placeholders in it.
  const DeviceRecord odd = Device(1, "A", "1 %PORT%; rm x");
  c = ToolCommand("telnet %IP%", odd);
  EXPECT_EQ(c.Args, std::vector<std::string>{"1 %PORT%; rm x"});
}

TEST(LaunchCommand, BrowserTemplate) {
  const DeviceRecord rec = Device(1, "A", "10.0.0.5");
  const LaunchCommand c = BrowserCommand("firefox --new-window %URL% --x=%IP%:%PORT%", rec);
  EXPECT_EQ(c.Program, "firefox");
  EXPECT_EQ(c.Args, (std::vector<std::string>{"--new-window", "http://10.0.0.5:8080", "--x=10.0.0.5:8080"}));
  EXPECT_TRUE(BrowserCommand("", rec).Program.empty());
}
