/*
 * Builds Traffic's help description and decides whether the command line ends the run before
 * anything starts. TrafficProgramHelp fills a toolkit::ProgramHelp with fixed texts, then adds one
 * entry for each row of TrafficOptions that has help text, with the general options ahead of the
 * headless ones. AnswerBeforeStart hands the toolkit the builder function rather than a built
 * description. When no help option is answered, it refuses the first parse problem, but only for a
 * run with a window.
 */
#include "traffic/core/TrafficUsage.h"

#include <algorithm>

#include "toolkit/Version.h"

namespace traffic {

namespace {

// The name appears both as the help's Name and at the head of the refusal message.
constexpr char Program[] = "Traffic";
// Heading for the options marked HeadlessOnly; every other option gets an empty group, which the
// stable partition below uses to sort them.
constexpr char HeadlessGroup[] = "Without a window (with --headless)";

}  // namespace

toolkit::ProgramHelp TrafficProgramHelp() {
  toolkit::ProgramHelp help{
      .Name = Program,
      .Version = SNT_VERSION,
      .Summary = "monitor the radio traffic of a wireless sensor network",
      .Synopsis = {"[-Aaddress[:port]]... [-I[port]]... [--record FILE]", "--headless SOURCE... [OPTION]...",
                   "--help | --version"},
      .Description =
          {"Traffic reads the packet lines that receivers send over serial ports and TCP, checks and decodes "
           "each packet, and shows for every sensor how often it was heard, its duplicates, the gaps between its "
           "packets, their running average and its age, with entry points and repeaters in a device tree.",
           "Without options it opens its window with no link; Connect > Open opens links. -A and -I open TCP "
           "links as it starts; they may be repeated. With --headless it runs without a window from its "
           "sources, links given by -A, -I and --serial or one capture given by --replay, and ends on SIGINT or "
           "SIGTERM, or when the replay ends."},
      .Options = {},
      .Files = {{"Traffic.INI",
                 "Settings: [Settings] DuplicateTimeSec, DuplicateCRCCheck, LogRateSec, Points2Average, "
                 "ReconnectSec; remembered endpoints under [IP Addresses]; serial devices under [Serial Ports]; the "
                 "window's size and columns under [Window]. Beside the program while its folder can be written, else "
                 "in ~/.config/Traffic."},
                {"Traffic_NN.LOG",
                 "The log of run NN, written every LogRateSec seconds when LogRateSec is above 0; beside the program, "
                 "else in ~/.local/share/Traffic."},
                {"Traffic.err", "Errors the program met, one line each; where the log files go."}},
      .ExitStatus = {{"0", "The window was closed; --help or --version; a headless run ended."},
                     {"1",
                      "An unknown option or one without its value (the window does not open); a headless "
                      "run failed while running, or every link was lost."},
                     {"2",
                      "A headless run cannot start: an unknown or bad option, no source, or a source or "
                      "file that cannot be opened."}},
      .SeeAlso = {"Discover(1)", "ReceiverSim(1)"},
      .Footer =
          "The window's Help menu and F1 show the full help: the windows, the statistics and their "
          "units, the settings, the file formats and troubleshooting.",
  };
  // Each parsing row becomes one help entry, so the usage and manual page list the options the
  // parser accepts, in table order within each group.
  for (const OptionEntry& option : TrafficOptions) {
    // A row with empty help text is left out of the usage and the manual page.
    if (option.Help[0] == '\0') continue;
    const std::string name = option.Name;
    // A two-character name such as -A or -I takes its value attached, with no space; longer names
    // such as --record take it as a separate word.
    help.Options.push_back({.Name = name,
                            .Argument = option.Argument,
                            .Attached = name.size() == 2,  // "-A10.0.0.9", "-I2000"
                            .Text = option.Help,
                            .Group = option.HeadlessOnly ? HeadlessGroup : ""});
  }
  // The general options first, then those of the headless monitor.
  std::stable_partition(help.Options.begin(), help.Options.end(),
                        [](const toolkit::OptionHelp& option) { return option.Group.empty(); });
  // The result is rebuilt from scratch on each call; nothing is cached between calls.
  return help;
}

// The help options are checked first. Whenever AnswerHelpOptions gives an answer, Problems is
// never looked at.
std::optional<toolkit::EarlyExit> AnswerBeforeStart(const CommandLine& commandLine) {
  if (auto answer = toolkit::AnswerHelpOptions(
          {.Help = commandLine.Help, .Version = commandLine.Version, .ManPage = commandLine.ManPage},
          TrafficProgramHelp))
    return answer;
  // The headless monitor refuses its options with its own code, which services rely on.
  if (commandLine.Problems.empty() || commandLine.Headless) return std::nullopt;
  // Only the first problem is reported, and the window does not open. A headless run returns
  // nullopt here and leaves its problems to the headless monitor.
  return toolkit::RefuseOption(Program, commandLine.Problems.front(), ExitBadOption);
}

}  // namespace traffic
