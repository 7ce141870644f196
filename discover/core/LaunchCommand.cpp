/*
 * Builds the commands Discover starts for a device from its record: the browser URL, the Traffic
 * command and commands from [Tools] templates. SplitCommandTemplate splits a template into
 * elements, then FromTemplate substitutes the placeholders of each element through Substitute, and
 * the first element becomes the program. The values come from the sender's address and the
 * record's ports.
 */
#include "discover/core/LaunchCommand.h"

#include "toolkit/Text.h"

namespace discover {

namespace {

const char* const IpPlaceholder = "%IP%";
const char* const PortPlaceholder = "%PORT%";
const char* const UrlPlaceholder = "%URL%";

struct Placeholder {
  std::string Mark;
  std::string Value;
};

// Every command uses the address the reply came from, not the IP field the device reports.
std::string RemoteAddressText(const DeviceRecord& record) {
  return toolkit::FieldText(record.RemoteIpAddress, AddressWidth);
}

// One pass from left to right: a placeholder inside the replacement is left as it is.
std::string Substitute(const std::string& element, const std::vector<Placeholder>& placeholders) {
  std::string out;
  std::size_t i = 0;
  while (i < element.size()) {
    const Placeholder* found = nullptr;
    for (const Placeholder& p : placeholders)
      if (element.compare(i, p.Mark.size(), p.Mark) == 0) found = &p;
    if (found) {
      out += found->Value;
      i += found->Mark.size();
    } else {
      out += element[i++];
    }
  }
  return out;
}

// Elements split at blanks; double quotes keep blanks inside one element.
std::vector<std::string> SplitCommandTemplate(const std::string& commandTemplate) {
  std::vector<std::string> parts;
  std::string current;
  bool inQuotes = false, hasElement = false;
  // For example, `xterm -e "telnet %IP% %PORT%"` gives three elements, the last being "telnet %IP%
  // %PORT%". Quotes are dropped, and a quote in mid-word joins both sides, so a"b c"d gives "ab
  // cd".
  for (char c : commandTemplate) {
    if (c == '"') {
      inQuotes = !inQuotes;
      // A pair of quotes with nothing between them still makes an empty element.
      hasElement = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (hasElement) parts.push_back(current);
      current.clear();
      hasElement = false;
    } else {
      current += c;
      hasElement = true;
    }
  }
  // An unclosed quote keeps everything after it in the last element.
  if (hasElement) parts.push_back(current);
  return parts;
}

LaunchCommand FromTemplate(const std::string& commandTemplate, const std::vector<Placeholder>& placeholders) {
  const std::vector<std::string> parts = SplitCommandTemplate(commandTemplate);
  LaunchCommand command;
  // An empty or all-blank template gives a command with an empty Program.
  if (parts.empty()) return command;
  command.Program = Substitute(parts[0], placeholders);
  for (std::size_t i = 1; i < parts.size(); ++i) command.Args.push_back(Substitute(parts[i], placeholders));
  return command;
}

}  // namespace

std::string BrowseUrl(const DeviceRecord& record) {
  std::string url = "http://" + RemoteAddressText(record);
  if (record.HttpPort != DefaultHttpPort) url += ":" + std::to_string(record.HttpPort);
  return url;
}

LaunchCommand TrafficCommand(const std::string& trafficPath, const DeviceRecord& record) {
  return {trafficPath, {"-A" + RemoteAddressText(record) + ":" + std::to_string(record.CommandPort)}};
}

LaunchCommand ToolCommand(const std::string& commandTemplate, const DeviceRecord& record) {
  return FromTemplate(commandTemplate, {{IpPlaceholder, RemoteAddressText(record)},
                                        {PortPlaceholder, std::to_string(record.CommandPort)}});
}

LaunchCommand BrowserCommand(const std::string& commandTemplate, const DeviceRecord& record) {
  // In a browser template %PORT% is the HTTP port, whereas ToolCommand gives it the command port.
  return FromTemplate(commandTemplate, {{UrlPlaceholder, BrowseUrl(record)},
                                        {IpPlaceholder, RemoteAddressText(record)},
                                        {PortPlaceholder, std::to_string(record.HttpPort)}});
}

}  // namespace discover
