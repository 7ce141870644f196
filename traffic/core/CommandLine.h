#pragma once
// The monitor's command line: "-A" address[:port] and "-I"[port] each ask for a TCP
// link; every other argument is ignored.
#include <string>
#include <vector>

namespace traffic {

constexpr int DefaultRelayPort = 1070;  // the receiver relay's usual port
constexpr const char* LocalHost = "127.0.0.1";

struct LinkRequest {
  std::string Host;
  int Port;
};

struct CommandLine {
  std::vector<LinkRequest> Links;  // in argument order
  int LocalRelayPort;              // the port a "Local" link is recognised by
};

// args excludes the program name. localRelayPort is the value before any option.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             int localRelayPort = DefaultRelayPort);

// An endpoint as the TCP/IP submenu shows it: host "|" port. Without "|" the whole
// text is the host; a port that does not read as an integer, or lies outside
// 1..65535, gives 1000.
constexpr int MenuEndpointPort = 1000;
LinkRequest ParseEndpoint(const std::string& caption);
// The port typed in the TCP/IP dialog; a text that does not read as an integer gives
// DefaultRelayPort. Numbers outside 1..65535 stay as typed: the link refuses them.
int DialogPort(const std::string& text);
// "host|port", as endpoints are remembered.
std::string EndpointText(const std::string& host, int port);

}  // namespace traffic
