// Traffic's command line and the endpoint texts of its TCP/IP menu and dialog, over
// argument vectors split from the input at NUL bytes. What must hold beside "no crash":
// - one link per "-A" argument and per "-I" argument with no port or a usable one, in
//   argument order, every port within 1..65535, "-I" links on the local host, the
//   relay port that of the last link (else the one given);
// - a link printed back as "-A" host ":" port, and an endpoint as "host|port", parse
//   to the same link;
// - a replay speed is 0 (as fast as possible) or above; a problem stops a headless run;
//   a file option printed back as "--name=value" reads the same;
// - a menu caption gives a port within 1..65535.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ArgumentVector.h"
#include "toolkit/Text.h"
#include "traffic/core/CommandLine.h"

using namespace traffic;

namespace {

constexpr int InitialRelayPort = 4321;         // not a default, so a kept value shows
constexpr std::size_t AddressTextLimit = 100;  // "-A" reads at most this much after itself

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_traffic_cmdline: %s\n", what);
  std::abort();
}

bool InPortRange(int port) { return port >= 1 && port <= 65535; }

bool Same(const LinkRequest& a, const LinkRequest& b) { return a.Host == b.Host && a.Port == b.Port; }

// Whether the parser must make a link of arg, judged from the option's rules.
bool AsksForLink(const std::string& arg) {
  if (arg.rfind("-A", 0) == 0) return true;
  if (arg.rfind("-I", 0) != 0) return false;
  int32_t port = 0;
  return arg.size() == 2 || (toolkit::TryStrToInt(arg.substr(2), port) && InPortRange(port));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = ArgumentVector(data, size);
  const CommandLine line = ParseCommandLine(args, InitialRelayPort);

  std::size_t next = 0;
  for (const std::string& arg : args) {
    if (!AsksForLink(arg)) continue;
    Require(next < line.Links.size(), "an option asking for a link made none");
    const LinkRequest& link = line.Links[next++];
    Require(InPortRange(link.Port), "a link's port outside 1..65535");
    if (arg[1] == 'I') {
      Require(link.Host == LocalHost, "a local link not on the local host");
    } else {
      Require(arg.compare(2, link.Host.size(), link.Host) == 0, "a link's host is not the text after -A");
    }
    // Printed back, the link parses to itself when its host can be told from the port
    // and the text fits what "-A" reads.
    const std::string printed = link.Host + ":" + std::to_string(link.Port);
    if (link.Host.find(':') == std::string::npos && printed.size() <= AddressTextLimit) {
      const CommandLine again = ParseCommandLine({"-A" + printed});
      Require(again.Links.size() == 1 && Same(again.Links[0], link), "a printed link parses otherwise");
    }
    if (link.Host.find('|') == std::string::npos)
      Require(Same(ParseEndpoint(EndpointText(link.Host, link.Port)), link), "a remembered endpoint parses otherwise");
  }
  Require(next == line.Links.size(), "a link no option asked for");
  Require(!line.Speed || *line.Speed == 0 || *line.Speed > 0, "a replay speed below 0 or not a number");
  Require(line.Problems.empty() || !HeadlessProblem(line).empty(), "a headless run starts despite a problem");
  // The file options printed back as "--name=value" read the same value.
  const std::pair<const char*, std::string CommandLine::*> files[] = {{"--record=", &CommandLine::RecordFile},
                                                                      {"--replay=", &CommandLine::ReplayFile},
                                                                      {"--log-dir=", &CommandLine::LogDir},
                                                                      {"--ini=", &CommandLine::IniFile},
                                                                      {"--summary=", &CommandLine::SummaryFile}};
  for (const auto& [option, field] : files) {
    if ((line.*field).empty()) continue;
    const CommandLine again = ParseCommandLine({option + line.*field});
    Require(again.*field == line.*field && again.Problems.empty(), "a printed file option parses otherwise");
  }
  Require(line.LocalRelayPort == (line.Links.empty() ? InitialRelayPort : line.Links.back().Port),
          "the relay port is not the last link's");

  for (const std::string& arg : args) {
    Require(InPortRange(ParseEndpoint(arg).Port), "a menu caption gives a port outside 1..65535");
    int32_t typed = 0;
    Require(DialogPort(arg) == (toolkit::TryStrToInt(arg, typed) ? typed : DefaultRelayPort),
            "a typed port reads otherwise");
  }
  return 0;
}
