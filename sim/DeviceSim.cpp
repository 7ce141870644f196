// DeviceSim: plays one network device for Discover. It answers each discovery request
// with one reply (or a faulty one, or many) sent to the requester's address at the
// discovery port, as devices do.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>
#include <limits>

#include "sim/DeviceReply.h"
#include "sim/ParserHelp.h"

namespace {
using sim::ReadInt;

constexpr char DefaultAddress[] = "127.0.0.2";
constexpr int DefaultPort = 6767;
// Exit codes main returns when ParseRun fails and when Listen cannot bind; the help text lists
// them as 1 and 2.
constexpr int ExitBadOption = 1;
constexpr int ExitCannotBind = 2;
// Set by tests/discover/netns_run.sh: only there may a simulator answer on addresses
// outside 127.0.0.0/8.
constexpr char InNetnsVariable[] = "SNT_IN_NETNS";

// Everything one run needs, filled by ParseRun and copied into DeviceSim; the Given flags record
// which device values the user set, so FillDefaults only replaces the ones left open.
struct SimRun {
  QHostAddress Address;
  int Port = DefaultPort;
  // ParseRun leaves this at 0 unless --reply-port is given; FillDefaults then sets it to the bound
  // port.
  int ReplyPort = 0;  // 0: the discovery port
  sim::DeviceInfo Device;
  bool ReportedIpGiven = false;
  std::string ManPage;  // asked for with --man: printed instead of a run
  bool MacGiven = false;
  bool UdpPortGiven = false;
  sim::ReplyFaults Faults;
  int Count = 0;  // requests to answer before exiting; 0 = no end
  // Milliseconds between accepting a request and answering it; 0 answers inside Drain itself.
  int DelayMs = 0;
  int Flood = 1;  // replies per request
};

// The machine's own address when the simulator listens on all of them: the first
// non-loopback IPv4 address (inside a test namespace, a veth end).
QHostAddress OwnAddress(const QHostAddress& bound) {
  if (bound != QHostAddress::AnyIPv4) return bound;
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a;
  return bound;
}

class DeviceSim : public QObject {
 public:
  explicit DeviceSim(const SimRun& run) : run_(run) {}

  bool Listen() {
    // ShareAddress|ReuseAddressHint is SO_REUSEADDR on Linux: it lets this socket on
    // 127.0.0.x:P live beside a Discover that holds 0.0.0.0:P the same way.
    const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // On failure the message names the address and Qt's error text, and main turns the false into
    // ExitCannotBind.
    if (!socket_.bind(run_.Address, static_cast<quint16>(run_.Port), mode)) {
      std::fprintf(stderr, "DeviceSim: cannot listen on %s:%d: %s. Choose another --address or --port.\n",
                   qPrintable(run_.Address.toString()), run_.Port, qPrintable(socket_.errorString()));
      return false;
    }
    // With --port 0 the system picks a free port, so the bound port is read back here, say 40123,
    // and used both in the printed line that tells which port to send to and in FillDefaults.
    const int port = socket_.localPort();
    FillDefaults(port);
    // The reply is built once and every request gets the same bytes; it must come after
    // FillDefaults, or IP, UDPP and Mac would still hold their empty or default values.
    reply_ = QByteArray::fromStdString(sim::BuildReply(run_.Device, run_.Faults));
    // Connecting only after the reply is built means no datagram is ever answered with an empty
    // reply_.
    connect(&socket_, &QUdpSocket::readyRead, this, &DeviceSim::Drain);
    std::printf("DeviceSim listening on %s:%d\n", qPrintable(run_.Address.toString()), port);
    std::fflush(stdout);
    return true;
  }

 private:
  // What the options left open follows from the address and the port bound.
  void FillDefaults(int port) {
    if (run_.ReplyPort == 0) run_.ReplyPort = port;
    const QHostAddress own = OwnAddress(run_.Address);
    if (!run_.ReportedIpGiven) run_.Device.Ip = own.toString().toStdString();
    if (!run_.UdpPortGiven) run_.Device.UdpPort = port;
    if (!run_.MacGiven) run_.Device.Mac = sim::MacFromAddress(own.toIPv4Address());
  }

  void Drain() {
    // Reads until the queue is empty, because one readyRead can stand for several datagrams.
    while (socket_.hasPendingDatagrams()) {
      const QNetworkDatagram datagram = socket_.receiveDatagram();
      // Leaving here leaves any later datagrams unread until Drain runs again.
      if (!datagram.isValid()) return;
      const QByteArray& data = datagram.data();
      const std::optional<uint16_t> seq = sim::ReadRequest({data.constData(), static_cast<std::size_t>(data.size())});
      const QString from = datagram.senderAddress().toString();
      // Anything that is not a 6-byte request, Discover's own replies included, is logged and
      // skipped without counting toward --count.
      if (!seq) {
        std::printf("DeviceSim ignored %lld bytes from %s:%d: not a discovery request\n",
                    static_cast<long long>(data.size()), qPrintable(from), datagram.senderPort());
        std::fflush(stdout);
        continue;
      }
      // accepted_ counts requests taken on and answered_ answers sent; with a delay they differ:
      // with --count 2 --delay-ms 500 and three requests within half a second, the third finds
      // accepted_ at 2 and is dropped, and Answer quits after the second delayed answer.
      if (run_.Count > 0 && accepted_ >= run_.Count) continue;  // answered enough; exiting
      ++accepted_;
      std::printf("DeviceSim request %u from %s:%d\n", *seq, qPrintable(from), datagram.senderPort());
      std::fflush(stdout);
      // The reply goes to the sender's address but not to its port; the lambda captures the
      // address by value because the datagram is gone when the timer fires.
      const QHostAddress to = datagram.senderAddress();
      if (run_.DelayMs > 0)
        QTimer::singleShot(run_.DelayMs, this, [this, to] { Answer(to); });
      else
        Answer(to);
    }
  }

  // Devices answer to the discovery port, not to the request's source port.
  void Answer(const QHostAddress& to) {
    // All Flood copies are the same datagram; the first failed write logs and stops the rest, yet
    // the request still counts as answered, so --count can end the run even when sending fails.
    for (int i = 0; i < run_.Flood; ++i) {
      if (socket_.writeDatagram(reply_, to, static_cast<quint16>(run_.ReplyPort)) < 0) {
        std::fprintf(stderr, "DeviceSim: reply to %s:%d failed: %s\n", qPrintable(to.toString()), run_.ReplyPort,
                     qPrintable(socket_.errorString()));
        break;
      }
    }
    ++answered_;
    // quit makes app.exec in main return 0, which becomes the exit status.
    if (run_.Count > 0 && answered_ >= run_.Count) QCoreApplication::quit();
  }

  SimRun run_;
  QUdpSocket socket_;
  // The whole reply datagram, header included, as BuildReply made it in Listen.
  QByteArray reply_;
  // Both counters are read only in the --count checks of Drain and Answer.
  int accepted_ = 0;
  int answered_ = 0;
};

bool ReadAddress(const QCommandLineParser& parser, QHostAddress& address) {
  // An unparsable text yields an address without IPv4 protocol, so a typo and an IPv6 address are
  // refused alike.
  const QString text = parser.value("address");
  address = QHostAddress(text);
  if (address.protocol() != QAbstractSocket::IPv4Protocol) {
    std::fprintf(stderr, "DeviceSim: --address must be an IPv4 address such as 127.0.0.2, not \"%s\"\n",
                 qPrintable(text));
    return false;
  }
  if (address.isLoopback() || qEnvironmentVariableIsSet(InNetnsVariable)) return true;
  std::fprintf(stderr,
               "DeviceSim: --address %s would answer on a real network; use an address in 127.0.0.0/8, "
               "or run inside the test network namespace (tests/discover/netns_run.sh)\n",
               qPrintable(text));
  return false;
}

toolkit::ProgramHelp DeviceSimHelp() {
  return {.Name = "DeviceSim",
          .Version = {},
          .Summary = "play a network device that answers Discover",
          .Synopsis = {"[OPTION]..."},
          .Description = {"DeviceSim answers Discover's requests as a network device does: C3 3C 00 01 and a DISC "
                          "XML text, sent to the requester's address at the discovery port. Faults (a bad header, "
                          "garbage, an oversize reply, shell syntax in the texts, floods, delays) play devices that "
                          "misbehave.",
                          "It listens on an address of 127.0.0.0/8, so several of them can run on one machine "
                          "without a network."},
          .Options = {},
          .Files = {},
          .ExitStatus = {{"0", "--count requests were answered, or --help."},
                         {"1", "An unknown option or a value out of its range."},
                         {"2", "The address and port cannot be bound."}},
          .SeeAlso = {"Discover(1)"},
          .Footer =
              "For example, DeviceSim --address 127.0.0.3 --id Hall --type TM; Discover in Scan Range "
              "over 127.0.0.2 to 127.0.0.9 then lists it."};
}

bool ParseRun(const QCoreApplication& app, SimRun& run) {
  // The device values themselves (sensors, command and HTTP ports, UDPP) take any int, so a device
  // can report nonsense; only the listen port, reply port, count, delay and flood get real ranges.
  constexpr int IntMin = std::numeric_limits<int>::min();
  constexpr int IntMax = std::numeric_limits<int>::max();
  // A default DeviceInfo supplies the default texts and numbers of the device options, so the help
  // and the struct defaults agree.
  const sim::DeviceInfo defaults;
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Answers Discover's requests as a network device does: C3 3C 00 01 and a DISC XML text,\n"
      "sent to the requester's address at the discovery port.");
  parser.addHelpOption();
  QList<QCommandLineOption> options = {
      {"address", "Address to listen on: any of 127.0.0.0/8 (0.0.0.0 only in a test namespace).", "ip", DefaultAddress},
      {"port", "Discovery port to listen on (0: any free port, printed at start).", "n", QString::number(DefaultPort)},
      {"reply-port", "Port the replies go to. Default: the discovery port.", "n"},
      {"id", "Device name (ID).", "text", QString::fromStdString(defaults.Id)},
      {"type", "Device type: KM, TM, APP, ER, DV or any other text.", "text", QString::fromStdString(defaults.Type)},
      {"sensors", "Number of sensors (NoSens).", "n", QString::number(defaults.Sensors)},
      {"reported-ip",
       "Address the device reports (IP); another than its own plays a misconfigured device. Default: its own.", "text"},
      {"cmd-port", "Command port (CmdP).", "n", QString::number(defaults.CmdPort)},
      {"http-port", "HTTP port (HP).", "n", QString::number(defaults.HttpPort)},
      {"udp-port", "The device's UDP port (UDPP). Default: the discovery port.", "n"},
      {"mac", "Serial number (Mac). Default: made from the address, as 02-00-7F-00-00-02.", "text"},
      {"loc", "Repeater (Loc).", "text", QString::fromStdString(defaults.Loc)},
      {"version", "Firmware version (Ver).", "text", QString::fromStdString(defaults.Version)},
      {"count", "Exit after answering this many requests (0: never).", "n", "0"},
      {"delay-ms", "Wait this long before answering.", "ms", "0"},
      {"flood", "Replies sent for each request.", "n", "1"},
      {"bad-header", "Reply with a header that has none of bytes 0..2 right."},
      {"garbage", "Reply with a text that is no XML."},
      {"oversize", "Pad the reply to 8192 bytes."},
      {"shell-metachar", "Report texts full of shell syntax ($(...), backquotes, ; | and quotes)."},
  };
  // Appends each default to its description, so the port option ends with "Default: 6767.";
  // options without a default value, such as reply-port, keep their text as written.
  for (QCommandLineOption& o : options)
    if (!o.defaultValues().isEmpty()) o.setDescription(o.description() + " Default: " + o.defaultValues()[0] + ".");
  parser.addOptions(options);
  parser.addOption(sim::ManPageOption());
  // The parser must be processed before isSet and value below return the command line's contents.
  sim::ProcessCommandLine(parser, app);
  if (parser.isSet("man")) {
    // --version is the firmware version it reports, so the program's own is not asked for.
    run.ManPage = toolkit::ManPage(sim::ParserProgramHelp(DeviceSimHelp(), options, false));
    return true;
  }

  sim::DeviceInfo& d = run.Device;
  // The && chain stops at the first option that fails, leaving later fields at their defaults;
  // reply-port and udp-port are read only when given, so their unset values stay for FillDefaults.
  const bool ok =
      ReadAddress(parser, run.Address) && ReadInt(parser, "port", 0, 65535, run.Port) &&
      (!parser.isSet("reply-port") || ReadInt(parser, "reply-port", 1, 65535, run.ReplyPort)) &&
      ReadInt(parser, "sensors", IntMin, IntMax, d.Sensors) && ReadInt(parser, "cmd-port", IntMin, IntMax, d.CmdPort) &&
      ReadInt(parser, "http-port", IntMin, IntMax, d.HttpPort) &&
      (!parser.isSet("udp-port") || ReadInt(parser, "udp-port", IntMin, IntMax, d.UdpPort)) &&
      ReadInt(parser, "count", 0, IntMax, run.Count) && ReadInt(parser, "delay-ms", 0, IntMax, run.DelayMs) &&
      ReadInt(parser, "flood", 1, 1000000, run.Flood);
  if (!ok) return false;
  // Texts go out byte for byte as given: Latin-1, like Discover reads them.
  d.Id = parser.value("id").toLatin1().toStdString();
  d.Type = parser.value("type").toLatin1().toStdString();
  d.Loc = parser.value("loc").toLatin1().toStdString();
  d.Version = parser.value("version").toLatin1().toStdString();
  run.ReportedIpGiven = parser.isSet("reported-ip");
  // The value is read even when unset, giving an empty text, but ReportedIpGiven is then false and
  // FillDefaults overwrites it; Mac below works the same way.
  d.Ip = parser.value("reported-ip").toLatin1().toStdString();
  run.UdpPortGiven = parser.isSet("udp-port");
  run.MacGiven = parser.isSet("mac");
  d.Mac = parser.value("mac").toLatin1().toStdString();
  // The faults are independent flags; how they combine is decided in BuildReply, where garbage
  // replaces the XML that shell-metachar would change.
  run.Faults = {.BadHeader = parser.isSet("bad-header"),
                .Garbage = parser.isSet("garbage"),
                .Oversize = parser.isSet("oversize"),
                .ShellMetachar = parser.isSet("shell-metachar")};
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("DeviceSim");
  SimRun run;
  // A --man request returns true with ManPage set, so the page is delivered with status 0 before
  // any socket is opened.
  if (!ParseRun(app, run)) return ExitBadOption;
  if (!run.ManPage.empty()) return toolkit::Deliver({.Code = 0, .Out = run.ManPage, .Err = {}});
  DeviceSim sim(run);
  if (!sim.Listen()) return ExitCannotBind;
  // Answer holds the only quit call, so without --count the event loop runs until the process is
  // stopped from outside.
  return app.exec();
}
