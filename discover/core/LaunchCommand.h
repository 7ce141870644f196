#pragma once
// What Discover starts against a device: the browser's address, the Traffic program and
// the two terminal commands. A command is a program and a list of arguments handed to
// the system as they are, never through a shell, so no reply text can change what runs.
#include <string>
#include <vector>

#include "discover/core/DeviceRecord.h"

namespace discover {

struct LaunchCommand {
  std::string Program;  // empty: nothing configured to start
  std::vector<std::string> Args;
};

constexpr int DefaultHttpPort = 80;
constexpr char TrafficProgramName[] = "Traffic";

// "http://" + the sender's address, then ":" + HttpPort unless it is 80.
std::string BrowseUrl(const DeviceRecord& record);

// trafficPath with the single argument "-A" + the sender's address + ":" + CommandPort.
LaunchCommand TrafficCommand(const std::string& trafficPath, const DeviceRecord& record);

// A [Tools] command template: split at blanks (double quotes keep blanks in an element),
// the first element is the program; in every element "%IP%" becomes the sender's address
// and "%PORT%" CommandPort. Substituted text is never split or scanned again.
LaunchCommand ToolCommand(const std::string& commandTemplate, const DeviceRecord& record);

// A [Tools] Browser template, split alike: "%URL%" becomes BrowseUrl, "%IP%" the sender's
// address and "%PORT%" HttpPort.
LaunchCommand BrowserCommand(const std::string& commandTemplate, const DeviceRecord& record);

}  // namespace discover
