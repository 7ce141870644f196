/*
 * Builds Discover's command-line help and answers the options that end a run before it starts.
 * DiscoverProgramHelp fills a toolkit::ProgramHelp with fixed text and derives its option list
 * from the DiscoverOptions table, so --help and the manual page follow that table.
 * AnswerBeforeStart takes the parsed ListingOptions and turns --help, --version, --man or a
 * recorded option error into an early exit.
 */
#include "discover/core/DiscoverUsage.h"

#include <algorithm>

#include "toolkit/Version.h"

namespace discover {

namespace {

// The program name shown in the help, also given to RefuseOption when an option is refused.
constexpr char Program[] = "Discover";
// Group heading of the options marked ListingOnly; the general options have an empty group.
constexpr char ListingGroup[] = "With --list";

}  // namespace

toolkit::ProgramHelp DiscoverProgramHelp() {
  toolkit::ProgramHelp help{
      .Name = Program,
      .Version = SNT_VERSION,
      .Summary = "find the devices of a wireless sensor network on the local network",
      .Synopsis = {"[/S | /M] [/Pport]", "--list [--seconds N] [--json] [/S | /M] [/Pport]", "--help | --version"},
      .Description =
          {"Discover sends a small UDP request by broadcast, by multicast or to every address of a range, a "
           "subnet or a list, and lists the devices that answer by type, name, serial number and IP address. From "
           "a device's row it opens the device's web page, a terminal session, telnet or Traffic, or shows all its "
           "properties.",
           "The discovery mode and port come from Discover.INI; /S, /M and /P choose others for this run. They "
           "may be written in either case (/p6768), and /S and /M after /P are not read. Other arguments are "
           "passed over, but an unknown one that starts with -- is refused. Only one window runs for each user: "
           "starting another brings the first to the front.",
           "With --list it runs the same discovery without a window, prints the devices that answered and exits."},
      .Options = {},
      .Files = {{"Discover.INI",
                 "Settings: [Settings] DiscoverMode, IPPort, StartIPRange, EndIPRange, ScanSubnetLimit; the "
                 "addresses of Scan List under [Scan List]; the programs started for a device under [Tools]. "
                 "Beside the program while its folder can be written, else in ~/.config/Discover."},
                {"Discover.err",
                 "Errors the program met, one line each; beside the program, else in ~/.local/share/Discover."}},
      .ExitStatus = {{"0",
                      "The window was closed, or another Discover was brought to the front; --list printed "
                      "its list (empty when nothing answered); --help or --version."},
                     {"1", "An unknown option, or one without its value or with a bad one."},
                     {"2",
                      "--list: discovery cannot run (the port is in use, a setting is wrong) or no request "
                      "could be sent."}},
      .SeeAlso = {"Traffic(1)", "DeviceSim(1)"},
      .Footer =
          "The window's Help button and F1 show the full help: the discovery modes and what each sends, "
          "the settings, launching tools and troubleshooting.",
  };
  // Table entries with an empty Help text are left out of the help. The others keep table order,
  // and the stable partition below moves the general ones ahead while keeping that order within
  // each group.
  for (const OptionEntry& option : DiscoverOptions) {
    if (option.Help[0] == '\0') continue;
    const std::string name = option.Name;
    // Attached is set only for names that begin with '/', whose value is written against the name,
    // as in /P6768.
    help.Options.push_back({.Name = name,
                            .Argument = option.Argument,
                            .Attached = name[0] == '/',  // "/P6768"
                            .Text = option.Help,
                            .Group = option.ListingOnly ? ListingGroup : ""});
  }
  // The general options first, then those of the listing.
  std::stable_partition(help.Options.begin(), help.Options.end(),
                        [](const toolkit::OptionHelp& option) { return option.Group.empty(); });
  return help;
}

// The help options are checked before the option error, so when both are present the answer of
// AnswerHelpOptions is returned.
std::optional<toolkit::EarlyExit> AnswerBeforeStart(const ListingOptions& options) {
  if (auto answer = toolkit::AnswerHelpOptions(
          {.Help = options.Help, .Version = options.Version, .ManPage = options.ManPage}, DiscoverProgramHelp))
    return answer;
  // An empty Error means the options were all read, and the run continues.
  if (options.Error.empty()) return std::nullopt;
  // An option error ends the run with ExitBadOption, which is 1.
  return toolkit::RefuseOption(Program, options.Error, ExitBadOption);
}

}  // namespace discover
