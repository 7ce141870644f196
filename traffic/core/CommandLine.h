#pragma once
// The monitor's command line. "-A" address[:port] and "-I"[port] each ask for a TCP
// link; "--record FILE" records from the start; "--headless" runs the monitor without
// a window, with the options marked so in TrafficOptions; "--help" and "--version" answer
// before anything starts. A "--" option the table lacks, or one without its value, is an
// error; any other argument the window passes over and the headless monitor refuses.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace traffic {

constexpr int DefaultRelayPort = 1070;  // the receiver relay's usual port
constexpr const char* LocalHost = "127.0.0.1";

enum class Option {
  Address,
  Local,
  Headless,
  Serial,
  Replay,
  Speed,
  Record,
  LogDir,
  Ini,
  Json,
  Summary,
  Help,
  Version,
  ManPage
};

// One option as the command line takes it and as the help lists it.
struct OptionEntry {
  Option Id;
  const char* Name;      // "-A", "--serial"
  const char* Argument;  // what follows: "" for none; for "-A" and "-I" it follows without a blank
  bool HeadlessOnly;
  const char* Help;  // "" for an option the help does not list
};

inline constexpr std::array<OptionEntry, 14> TrafficOptions = {{
    {Option::Address, "-A", "address[:port]", false,
     "Connect to a receiver over TCP at address, on port 1070 unless a port is given."},
    {Option::Local, "-I", "[port]", false,
     "Connect to the local relay on 127.0.0.1, on port 1070 unless a port is given."},
    {Option::Record, "--record", "FILE", false,
     "Record every received line into the capture FILE (continued when it is one)."},
    {Option::Headless, "--headless", "", false, "Run without a window; the options below need it."},
    {Option::Serial, "--serial", "DEVICE", true,
     "Read a serial receiver: a device such as /dev/ttyUSB0, or a port number 1 to 32."},
    {Option::Replay, "--replay", "FILE", true, "Replay a capture file instead of reading receivers."},
    {Option::Speed, "--speed", "N|max", true,
     "Replay at N times the recorded pace, or as fast as possible (max, the default)."},
    {Option::LogDir, "--log-dir", "DIR", true, "Write the Traffic_NN.LOG files into DIR (created when missing)."},
    {Option::Ini, "--ini", "FILE", true, "Read the settings from FILE instead of Traffic.INI."},
    {Option::Json, "--json", "", true,
     "Print one JSON object per line on stdout for every reading and every rejected line."},
    {Option::Summary, "--summary", "FILE", true,
     "At the end, write the sensor table to FILE in the export format with every field."},
    {Option::Help, "--help", "", false, "Print the options, the files and the exit codes, and exit."},
    {Option::Version, "--version", "", false, "Print the version and exit."},
    // The manual page in roff, for the build to install.
    {Option::ManPage, "--man", "", false, ""},
}};

// Exit codes of the program.
constexpr int ExitDone = 0;         // the window closed; the replay ended, or a stop signal came
constexpr int ExitFailed = 1;       // an error while running headless
constexpr int ExitBadOption = 1;    // the window's: an unknown option, or one without its value
constexpr int ExitCannotStart = 2;  // headless: a bad option, no source, a source or file that cannot be opened

struct LinkRequest {
  std::string Host;
  int Port;
};

struct CommandLine {
  std::vector<LinkRequest> Links;         // in argument order
  int LocalRelayPort = DefaultRelayPort;  // the port a "Local" link is recognised by
  std::string RecordFile;                 // "" = no recording
  bool Headless = false;
  std::vector<std::string> SerialDevices;
  std::string ReplayFile;
  // Times the recorded pace; 0 (or not given) = as fast as possible.
  std::optional<double> Speed;
  std::string LogDir;
  std::string IniFile;
  bool Json = false;
  std::string SummaryFile;
  bool Help = false;
  bool Version = false;
  bool ManPage = false;
  // What could not be read (an unknown option, a missing or bad value), one text each.
  std::vector<std::string> Problems;
  // Arguments that are no option of the table ("-a10.0.0.9", "stray"), in order.
  std::vector<std::string> Ignored;
};

// args excludes the program name. localRelayPort is the value before any option.
CommandLine ParseCommandLine(const std::vector<std::string>& args, int localRelayPort = DefaultRelayPort);
// Why a headless run cannot start with these options ("" when it can): the problems
// above, an argument it does not know, no source, or live links mixed with a replay.
std::string HeadlessProblem(const CommandLine& commandLine);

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
