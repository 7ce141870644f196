#pragma once
// The monitor's command line: "-A" address[:port] and "-I"[port] each ask for a TCP
// link; every other argument is ignored.
#include <string>
#include <vector>

constexpr int CommandLinePort = 1070;  // the receiver relay's usual port
constexpr const char* LocalHost = "127.0.0.1";

struct TLinkRequest {
  std::string Host;
  int Port;
};

struct TCommandLine {
  std::vector<TLinkRequest> Links;  // in argument order
  int LocalPort;                    // the port a "Local" link is recognised by
};

// args excludes the program name. localPort is the value before any option.
TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              int localPort = CommandLinePort);

// An endpoint as the TCP/IP submenu shows it: host "|" port. Without "|" the whole
// text is the host; a port that does not read as an integer, or lies outside
// 1..65535, gives 1000.
constexpr int MenuEndpointPort = 1000;
TLinkRequest ParseEndpoint(const std::string& caption);
// "host|port", as endpoints are remembered.
std::string EndpointText(const std::string& host, int port);
