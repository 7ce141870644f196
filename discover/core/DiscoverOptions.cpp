/*
 * Turns the settings and the command line into the DiscoverySetup a discovery pass starts from,
 * and reads the "--" options of the listing mode. ResolveSetup takes the port and mode from
 * DiscoverSettings and runs them through ApplyCommandLine. It then reads only what the final mode
 * needs: the range, the scan list or the subnet limit. ReceiveAddress derives the bind address
 * from such a setup, and ParseListingOptions walks the same arguments on its own against the
 * DiscoverOptions table.
 */
#include "discover/core/DiscoverOptions.h"

#include "discover/core/DiscoverSettings.h"
#include "discover/core/ScanList.h"
#include "toolkit/Text.h"

namespace discover {

namespace {

const char* const PortOption = "/P";
const char* const SubnetOption = "/S";
const char* const MulticastOption = "/M";
constexpr char LongOptionStart[] = "--";
constexpr uint32_t LoopbackNetwork = 127;

// Only entries whose name starts with "--" are returned, so "/S", "/M" and "/P" in the table are
// never found here.
const OptionEntry* FindLongOption(const std::string& name) {
  for (const OptionEntry& option : DiscoverOptions)
    if (name == option.Name && name.rfind(LongOptionStart, 0) == 0) return &option;
  return nullptr;
}

bool InLoopback(uint32_t address) { return address >> 24 == LoopbackNetwork; }

bool InLoopback(const SweepRange& range) {
  // When LastProbe gives none, only the start is checked.
  const std::optional<uint32_t> last = LastProbe(range);
  return InLoopback(range.Start) && (!last || InLoopback(*last));
}

// True when the arguments choose a mode (only Scan Subnet and Multicast can be chosen).
bool CommandLineChoosesMode(const std::vector<std::string>& args) {
  // The probe starts in Scan Range, which ApplyCommandLine never sets, so any other mode
  // afterwards means "/S" or "/M" was read before a "/P" ended the reading.
  DiscoverySetup probe;
  probe.Mode = DiscoveryMode::ScanRange;
  return ApplyCommandLine(probe, args).Mode != DiscoveryMode::ScanRange;
}

std::string UnknownModeError(const std::string& text, const std::string& fileName) {
  std::string names;
  for (int code = 0; code < DiscoveryModeCount; ++code) {
    // The first name gets no separator, the last gets " or " and the others ", "; with three names
    // this gives "A, B or C".
    names += code == 0 ? "" : (code + 1 == DiscoveryModeCount ? " or " : ", ");
    names += ModeName(static_cast<DiscoveryMode>(code));
  }
  return "DiscoverMode=" + text + " in " + fileName + " is not a discovery mode: give " + names +
         ". Nothing is sent until it is set right.";
}

uint16_t LowSixteenBits(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu); }

// The seconds of "--seconds", none for a text that is no whole number from 0 to the most.
std::optional<int> ReadSeconds(const std::string& text) {
  int32_t seconds = 0;
  if (!toolkit::TryStrToInt(text, seconds) || seconds < 0 || seconds > ListingSecondsMax) return std::nullopt;
  return seconds;
}

}  // namespace

std::optional<DiscoveryMode> FindMode(const std::string& text) {
  for (int code = 0; code < DiscoveryModeCount; ++code) {
    const auto mode = static_cast<DiscoveryMode>(code);
    if (toolkit::CompareTextAscii(text, ModeName(mode)) == 0) return mode;
  }
  return std::nullopt;
}

DiscoveryMode ModeFromName(const std::string& text) { return FindMode(text).value_or(DiscoveryMode::Broadcast); }

std::string ReceiveAddress(const DiscoverySetup& setup) {
  if (setup.Mode == DiscoveryMode::ScanRange) {
    const bool loopback = setup.Range.Start != 0 && InLoopback(setup.Range.Start) && InLoopback(setup.Range.End - 1);
    return loopback ? LoopbackAddress : AnyAddress;
  }
  if (setup.Mode != DiscoveryMode::ScanList || setup.ScanList.empty()) return AnyAddress;
  for (const SweepRange& range : setup.ScanList)
    if (!InLoopback(range)) return AnyAddress;
  return LoopbackAddress;
}

AddressRange NormalizedRange(AddressRange range) {
  if (range.Start == 0 || range.End == 0 || range.Start > range.End) return {};
  return range;
}

// Works on a copy and returns it, so the caller's setup is unchanged; a nonzero port returns at
// once and leaves any later "/S" or "/M" unread, while a zero port is skipped.
DiscoverySetup ApplyCommandLine(DiscoverySetup setup, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const std::string upper = toolkit::UpperAscii(arg);
    const std::size_t at = upper.find(PortOption);
    if (at != std::string::npos) {
      const uint16_t port = LowSixteenBits(toolkit::StrToIntDef(upper.substr(at + 2), 0));
      if (port != 0) {
        setup.Port = port;
        return setup;
      }
    } else if (upper == SubnetOption) {
      setup.Mode = DiscoveryMode::ScanSubnet;
    } else if (upper == MulticastOption) {
      setup.Mode = DiscoveryMode::Multicast;
    }
  }
  return setup;
}

DiscoverySetup ResolveSetup(const DiscoverSettings& settings, const std::vector<std::string>& args) {
  DiscoverySetup setup;
  if (const std::string problem = settings.Problem(); !problem.empty()) setup.Notes.push_back(problem);
  setup.Port = LowSixteenBits(settings.ReadIpPort());
  const std::string modeText = settings.ReadDiscoverMode();
  const std::optional<DiscoveryMode> mode = FindMode(modeText);
  setup.Mode = mode.value_or(DiscoveryMode::Broadcast);
  setup = ApplyCommandLine(setup, args);
  // A blank DiscoverMode quietly means Broadcast; a name that is no mode is an Error only when
  // neither "/S" nor "/M" overrides it, so DiscoverMode=Sweep with "/S" runs Scan Subnet with no
  // error.
  if (!mode && !toolkit::Trim(modeText).empty() && !CommandLineChoosesMode(args))
    setup.Error = UnknownModeError(modeText, settings.FileName());
  // The switch uses the mode as it stands after the command line, so "/S" reads ScanSubnetLimit
  // even when the file names another mode.
  switch (setup.Mode) {
    case DiscoveryMode::ScanRange:
      setup.Range = NormalizedRange({.Start = settings.ReadStartIpRange(), .End = settings.ReadEndIpRange()});
      break;
    case DiscoveryMode::ScanList: {
      ScanList list = ReadScanList(settings.ReadScanListLines());
      setup.ScanList = std::move(list.Ranges);
      setup.Notes.insert(setup.Notes.end(), list.Problems.begin(), list.Problems.end());
      break;
    }
    case DiscoveryMode::ScanSubnet: setup.SubnetLimit = settings.ReadScanSubnetLimit(); break;
    default: break;
  }
  return setup;
}

ListingOptions ParseListingOptions(const std::vector<std::string>& args) {
  ListingOptions options;
  // Only the first failure is kept; the loop goes on, so later flags such as "--help" are still
  // set.
  auto fail = [&options](const std::string& error) {
    if (options.Error.empty()) options.Error = error;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind(LongOptionStart, 0) != 0) continue;
    const std::size_t equals = arg.find('=');
    // The name is the text before any '=': "--seconds=10" looks up "--seconds", and without '='
    // substr takes the whole argument.
    const OptionEntry* option = FindLongOption(arg.substr(0, equals));
    if (!option) {
      fail("Unknown option " + arg + ".");
      continue;
    }
    // Only entries with an Argument, here "--seconds", take a value; the separate form takes the
    // next argument even when it starts with "--".
    if (option->Argument[0] != '\0') {
      // "--seconds N" or "--seconds=N"
      if (equals == std::string::npos && i + 1 >= args.size()) {
        fail("--seconds needs a number of seconds, for example --seconds 10.");
        continue;
      }
      const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
      if (const std::optional<int> seconds = ReadSeconds(value)) {
        options.Seconds = *seconds;
      } else {
        fail("Bad value \"" + value + "\" for --seconds: give a whole number of seconds from 0 to " +
             std::to_string(ListingSecondsMax) + ".");
      }
      continue;
    }
    if (equals != std::string::npos) {
      fail(std::string(option->Name) + " takes no value.");
      continue;
    }
    switch (option->Id) {
      case Option::List: options.List = true; break;
      case Option::Json: options.Json = true; break;
      case Option::Help: options.Help = true; break;
      case Option::Version: options.Version = true; break;
      case Option::ManPage: options.ManPage = true; break;
      case Option::Subnet:
      case Option::Multicast:
      case Option::Port:
      case Option::Seconds: break;  // not "--" options, or read above
    }
  }
  return options;
}

}  // namespace discover
