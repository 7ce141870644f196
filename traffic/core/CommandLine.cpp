#include "traffic/core/CommandLine.h"

#include <cstdint>

#include "toolkit/Text.h"

namespace traffic {

namespace {

constexpr std::size_t AddressTextLimit = 100;  // "-A" text beyond this is ignored
constexpr int MinPort = 1;
constexpr int MaxPort = 65535;

// A TCP port, or false for a text that is not one (a socket cannot use 0 or
// anything outside 16 bits).
bool ReadPort(const std::string& text, int& port) {
  int32_t value = 0;
  if (!toolkit::TryStrToInt(text, value) || value < MinPort || value > MaxPort) return false;
  port = value;
  return true;
}

// "-A" + host [":" port]: the port falls back to the default.
LinkRequest AddressRequest(const std::string& argument) {
  std::string text = argument.substr(2, AddressTextLimit);
  LinkRequest request{text, DefaultRelayPort};
  auto colon = text.find(':');
  if (colon == std::string::npos) return request;
  request.Host = text.substr(0, colon);
  if (!ReadPort(text.substr(colon + 1), request.Port)) request.Port = DefaultRelayPort;
  return request;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, int localRelayPort) {
  CommandLine result{{}, localRelayPort};
  for (const std::string& arg : args) {
    if (arg.rfind("-A", 0) == 0) {
      LinkRequest request = AddressRequest(arg);
      result.LocalRelayPort = request.Port;
      result.Links.push_back(request);
    } else if (arg.rfind("-I", 0) == 0) {
      int port = DefaultRelayPort;
      if (arg.size() > 2 && !ReadPort(arg.substr(2), port)) continue;
      result.LocalRelayPort = port;
      result.Links.push_back({LocalHost, port});
    }
  }
  return result;
}

LinkRequest ParseEndpoint(const std::string& caption) {
  auto bar = caption.find('|');
  if (bar == std::string::npos) return {caption, MenuEndpointPort};
  LinkRequest request{caption.substr(0, bar), MenuEndpointPort};
  // A number a socket cannot use would be cut to 16 bits and reach some other port.
  if (!ReadPort(caption.substr(bar + 1), request.Port)) request.Port = MenuEndpointPort;
  return request;
}

int DialogPort(const std::string& text) { return toolkit::StrToIntDef(text, DefaultRelayPort); }

std::string EndpointText(const std::string& host, int port) {
  return host + "|" + std::to_string(port);
}

}  // namespace traffic
