#pragma once
// What Discover starts against a device: the browser's address, the Traffic program and
// the two terminal commands. A command is a program and a list of arguments handed to
// the system as they are, never through a shell, so no reply text can change what runs.
#include <string>
#include <vector>

#include "DiscProtocol.h"

struct TLaunchCommand {
  std::string Program;             // empty: nothing configured to start
  std::vector<std::string> Args;
};

constexpr int DefaultHttpPort = 80;
constexpr char TrafficProgramName[] = "Traffic";

// "http://" + RemoteIP, then ":" + HP unless HP is 80.
std::string BrowseUrl(const TDeviceRec& rec);

// trafficPath with the single argument "-A" + RemoteIP + ":" + CmdP.
TLaunchCommand TrafficCommand(const std::string& trafficPath, const TDeviceRec& rec);

// A [Tools] command template: split at blanks (double quotes keep blanks in an element),
// the first element is the program; in every element "%IP%" becomes RemoteIP and
// "%PORT%" CmdP. Substituted text is never split or scanned again.
TLaunchCommand ToolCommand(const std::string& commandTemplate, const TDeviceRec& rec);
std::vector<std::string> SplitCommandTemplate(const std::string& commandTemplate);
