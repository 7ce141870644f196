/*
 * Turns the argument list into a CommandLine without ever throwing. "-A" and "-I" are read by
 * prefix and become links at once; each also sets LocalRelayPort, so the last one wins. Other
 * arguments that do not start with "--" are set aside in Ignored. A "--" option is looked up in
 * TrafficOptions, takes its value from after "=" or from the next argument, and is stored by
 * Apply. Every bad option becomes a text in Problems, which HeadlessProblem reports first.
 * ParseEndpoint, DialogPort and EndpointText read and write the host and port texts of the TCP/IP
 * menu and dialog.
 */
#include "traffic/core/CommandLine.h"

#include <charconv>
#include <cstdint>

#include "toolkit/Text.h"

namespace traffic {

namespace {

// The limit counts from after "-A", so a port written past the first 100 characters is lost.
constexpr std::size_t AddressTextLimit = 100;  // "-A" text beyond this is ignored
constexpr int MinPort = 1;
constexpr int MaxPort = 65535;
// ReadSpeed maps it to 0.0, the Speed value that means as fast as possible.
constexpr const char* MaxSpeed = "max";

// A TCP port, or false for a text that is not one (a socket cannot use 0 or
// anything outside 16 bits).
bool ReadPort(const std::string& text, int& port) {
  int32_t value = 0;
  // port is written only on success, so the caller's fallback value stays when the text is not a
  // port.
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

// "max", or a number above 0 written with a point.
std::optional<double> ReadSpeed(const std::string& text) {
  if (text == MaxSpeed) return 0.0;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr must reach end, so the whole text must be the number, and from_chars ignores the locale.
  // "!(value > 0)" rejects zero, negatives and NaN, so "0" is refused although max stores 0.0.
  if (ec != std::errc() || ptr != end || !(value > 0)) return std::nullopt;
  return value;
}

const OptionEntry* FindLongOption(const std::string& name) {
  for (const OptionEntry& option : TrafficOptions) {
    // Only names whose second character is '-' match, so "-A" and "-I" are never found here.
    if (name == option.Name && option.Name[1] == '-') return &option;
  }
  return nullptr;
}

void Apply(CommandLine& result, Option id, const std::string& value) {
  switch (id) {
    case Option::Headless: result.Headless = true; break;
    case Option::Json: result.Json = true; break;
    case Option::Serial: result.SerialDevices.push_back(value); break;
    case Option::Replay:
      // A second --replay is reported but still replaces the first. The other file options simply
      // keep their last value.
      if (!result.ReplayFile.empty()) result.Problems.push_back("--replay is given more than once");
      result.ReplayFile = value;
      break;
    case Option::Speed:
      if (const std::optional<double> speed = ReadSpeed(value)) {
        result.Speed = *speed;
      } else {
        result.Problems.push_back("--speed " + value + ": give a number above 0 or max");
      }
      break;
    case Option::Record: result.RecordFile = value; break;
    case Option::LogDir: result.LogDir = value; break;
    case Option::Ini: result.IniFile = value; break;
    case Option::Summary: result.SummaryFile = value; break;
    case Option::Help: result.Help = true; break;
    case Option::Version: result.Version = true; break;
    case Option::ManPage: result.ManPage = true; break;
    case Option::Address:
    case Option::Local: break;  // read where they are met
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, int localRelayPort) {
  CommandLine result;
  result.LocalRelayPort = localRelayPort;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // This is checked before the "--" test and by prefix only, so "-A" with anything glued on
    // becomes a link.
    if (arg.rfind("-A", 0) == 0) {
      LinkRequest request = AddressRequest(arg);
      result.LocalRelayPort = request.Port;
      result.Links.push_back(request);
      continue;
    }
    if (arg.rfind("-I", 0) == 0) {
      int port = DefaultRelayPort;
      // A text after "-I" that is no port drops the argument: it adds no link, no Problem and no
      // Ignored entry.
      if (arg.size() > 2 && !ReadPort(arg.substr(2), port)) continue;
      result.LocalRelayPort = port;
      result.Links.push_back({LocalHost, port});
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      result.Ignored.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const OptionEntry* option = FindLongOption(arg.substr(0, equals));
    if (!option) {
      result.Problems.push_back("unknown option " + arg);
      continue;
    }
    const bool takesValue = option->Argument[0] != '\0';
    std::string value;
    if (equals != std::string::npos) {
      // A flag given a value is reported, yet Apply still runs below: "--json=1" records a Problem
      // and also sets Json.
      if (!takesValue) result.Problems.push_back(std::string(option->Name) + " takes no value");
      value = arg.substr(equals + 1);
    } else if (takesValue) {
      // A value never starts with '-': that is the next option ("--record=-x" names such a file).
      if (i + 1 < args.size() && args[i + 1].rfind('-', 0) != 0) {
        value = args[++i];
      } else {
        result.Problems.push_back(std::string(option->Name) + " needs " + option->Argument);
        continue;
      }
    }
    // "--record=", or an empty next argument, gives an empty value, which is reported like a
    // missing one.
    if (takesValue && value.empty()) {
      result.Problems.push_back(std::string(option->Name) + " needs " + option->Argument);
      continue;
    }
    Apply(result, option->Id, value);
  }
  return result;
}

std::string HeadlessProblem(const CommandLine& commandLine) {
  // Only the first reason is returned, checked in this order.
  if (!commandLine.Problems.empty()) return commandLine.Problems.front();
  if (!commandLine.Ignored.empty()) return "unknown argument " + commandLine.Ignored.front();
  const bool live = !commandLine.Links.empty() || !commandLine.SerialDevices.empty();
  const bool replay = !commandLine.ReplayFile.empty();
  if (!live && !replay) return "no source: give -A, -I, --serial or --replay";
  if (live && replay) return "--replay cannot be mixed with -A, -I or --serial";
  // Speed counts as given even for max, because ReadSpeed then stores 0.0.
  if (commandLine.Speed && !replay) return "--speed needs --replay";
  return "";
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

// ParseEndpoint reads this back unchanged when host holds no '|' and port lies in 1..65535.
std::string EndpointText(const std::string& host, int port) { return host + "|" + std::to_string(port); }

}  // namespace traffic
