// Discover's command line ("/S", "/M", "/P<port>", "--list", "--seconds N", ...) over
// argument vectors split from the input at NUL bytes. What must hold beside "no crash":
// - the mode is the one given or one an option names, the port the one given or a
//   nonzero one an option names, and nothing after a port that was taken counts;
// - "/P" with a port printed back gives that port, a mode's name gives that mode;
// - the listing time stays within 0..ListingSecondsMax, an error names the option it is
//   about and "--seconds N" printed back gives N.
// Input: the mode and port the settings file gave in the first three bytes, the
// arguments after them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ArgumentVector.h"
#include "discover/core/DiscoverOptions.h"
#include "toolkit/Text.h"

using namespace discover;

namespace {

constexpr std::size_t SetupBytes = 3;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_discover_cmdline: %s\n", what);
  std::abort();
}

// The setup replayed from the options' rules, to compare with the parser's.
DiscoverySetup Replay(DiscoverySetup setup, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const std::string upper = toolkit::UpperAscii(arg);
    const std::size_t at = upper.find("/P");
    if (at != std::string::npos) {
      const auto port = static_cast<uint16_t>(toolkit::StrToIntDef(upper.substr(at + 2), 0));
      if (port != 0) {
        setup.Port = port;
        break;
      }
      continue;
    }
    if (upper == "/S") setup.Mode = DiscoveryMode::ScanSubnet;
    if (upper == "/M") setup.Mode = DiscoveryMode::Multicast;
  }
  return setup;
}

void CheckListing(const std::vector<std::string>& args) {
  const ListingOptions options = ParseListingOptions(args);
  Require(options.Seconds >= 0 && options.Seconds <= ListingSecondsMax, "listing time outside its range");
  bool list = false;
  for (const std::string& arg : args) list = list || arg == "--list";
  // An error ends the run before anything starts, whatever else was given.
  Require(options.List == list || !options.Error.empty(), "--list not told as given");
  if (!options.Error.empty()) Require(options.Error.find("--") != std::string::npos, "an error that names no option");
  const std::string printed = std::to_string(options.Seconds);
  const ListingOptions again = ParseListingOptions({"--list", "--seconds", printed});
  Require(again.Error.empty() && again.Seconds == options.Seconds, "a printed listing time parses otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < SetupBytes) return 0;
  DiscoverySetup given;
  given.Mode = static_cast<DiscoveryMode>(data[0] % DiscoveryModeCount);
  given.Port = static_cast<uint16_t>(data[1] << 8 | data[2]);
  const std::vector<std::string> args = ArgumentVector(data + SetupBytes, size - SetupBytes);

  const DiscoverySetup setup = ApplyCommandLine(given, args);
  const DiscoverySetup replayed = Replay(given, args);
  Require(setup.Mode == replayed.Mode && setup.Port == replayed.Port, "the setup differs from the options' rules");
  Require(setup.Port == given.Port || setup.Port != 0, "a port option gave port 0");
  Require(setup.Range.Start == 0 && setup.Range.End == 0, "the command line made a range");

  const DiscoverySetup printed = ApplyCommandLine({}, {"/p" + std::to_string(setup.Port)});
  Require(setup.Port == 0 || printed.Port == setup.Port, "a printed port parses otherwise");
  for (const std::string& arg : args)
    Require(static_cast<int>(ModeFromName(arg)) < DiscoveryModeCount, "an unknown mode");
  Require(ModeFromName(toolkit::UpperAscii(ModeName(setup.Mode))) == setup.Mode, "a mode's name gives another mode");

  CheckListing(args);
  return 0;
}
