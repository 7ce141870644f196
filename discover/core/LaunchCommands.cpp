/*
 * Builds the browser URL, the Traffic command and [Tools] commands for a TDeviceRec, always from
 * RemoteIP, the address the reply came from. ToolCommand splits the template with
 * SplitCommandTemplate, passes every element through Substitute with that address and CmdP, and
 * makes the first element the program.
 */
#include "LaunchCommands.h"

#include "toolkit/Text.h"

namespace {

const char* const IpPlaceholder = "%IP%";
const char* const PortPlaceholder = "%PORT%";

std::string RemoteIPText(const TDeviceRec& rec) { return toolkit::FieldText(rec.RemoteIP, IPWidth); }

// One pass from left to right: a placeholder inside the replacement is left as it is.
std::string Substitute(const std::string& element, const std::string& ip, const std::string& port) {
  const std::string ipMark = IpPlaceholder, portMark = PortPlaceholder;
  std::string out;
  std::size_t i = 0;
  // "%IP%" is tested before "%PORT%", but the two share no prefix, so the order does not change
  // the result. Replaced text is not scanned again.
  while (i < element.size()) {
    if (element.compare(i, ipMark.size(), ipMark) == 0) {
      out += ip;
      i += ipMark.size();
    } else if (element.compare(i, portMark.size(), portMark) == 0) {
      out += port;
      i += portMark.size();
    } else {
      out += element[i++];
    }
  }
  return out;
}

}  // namespace

std::string BrowseUrl(const TDeviceRec& rec) {
  std::string url = "http://" + RemoteIPText(rec);
  // An HP of 80 is left out of the URL; any other port is appended after a colon.
  if (rec.HP != DefaultHttpPort) url += ":" + std::to_string(rec.HP);
  return url;
}

TLaunchCommand TrafficCommand(const std::string& trafficPath, const TDeviceRec& rec) {
  return {trafficPath, {"-A" + RemoteIPText(rec) + ":" + std::to_string(rec.CmdP)}};
}

std::vector<std::string> SplitCommandTemplate(const std::string& commandTemplate) {
  std::vector<std::string> parts;
  std::string current;
  bool inQuotes = false, hasElement = false;
  for (char c : commandTemplate) {
    // Quotes switch blank splitting off and on and are themselves dropped: a"b c"d becomes "ab
    // cd", and "" becomes an empty element.
    if (c == '"') {
      inQuotes = !inQuotes;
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
  if (hasElement) parts.push_back(current);
  return parts;
}

TLaunchCommand ToolCommand(const std::string& commandTemplate, const TDeviceRec& rec) {
  const std::string ip = RemoteIPText(rec), port = std::to_string(rec.CmdP);
  const std::vector<std::string> parts = SplitCommandTemplate(commandTemplate);
  TLaunchCommand cmd;
  // An empty or blank template gives an empty Program, meaning nothing to start.
  if (parts.empty()) return cmd;
  cmd.Program = Substitute(parts[0], ip, port);
  for (std::size_t i = 1; i < parts.size(); ++i) cmd.Args.push_back(Substitute(parts[i], ip, port));
  return cmd;
}
