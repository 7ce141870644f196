// ReceiverSim: plays a receiver or gateway for Traffic, on 127.0.0.1 or a serial device.
#include <sys/socket.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/LineGen.h"
#include "sim/ParserHelp.h"

namespace sim {
namespace {
constexpr int DefaultPort = 1070;
constexpr double DefaultRate = 10.0;
constexpr double FloodRate = 1e6;  // at or above: as fast as the sinks take it
// Pacing interval when not flooding; each tick sends whatever the rate owes since the clock
// started, so the interval sets how finely lines are spread, not how many go out.
constexpr int TickMs = 10;
constexpr int FloodBatch = 2048;               // lines per turn of the event loop when flooding
constexpr qint64 MaxQueuedBytes = 256 * 1024;  // a slow client holds back the flood
// Caps a paced tick after a long stall; the rest still goes out in later ticks, because the debt
// is recomputed from the clock each time.
constexpr int MaxLinesPerTick = 100000;
// Longest wait in ms for a sink to take its queued bytes at the end, and for clients to hang up
// before the program quits anyway.
constexpr int FlushWaitMs = 5000;

// Everything the command line decides: ParseRun fills it, and ReceiverSim keeps its own copy.
struct SimRun {
  LineOptions Lines;
  int Port = DefaultPort;
  double Rate = DefaultRate;
  qint64 Count = 0;  // 0 = endless
  QString Serial;
  std::string ManPage;  // asked for with --man: printed instead of a run
};

// Codes main returns itself; an unknown option exits earlier with 1, from ProcessCommandLine.
constexpr int ExitCannotOpen = 1;
constexpr int ExitBadValue = 2;

// The page without its options and version, which ParserProgramHelp adds; line breaks in the usage
// text become spaces so it reads as one paragraph.
toolkit::ProgramHelp ReceiverSimHelp() {
  std::string description = UsageText;
  std::replace(description.begin(), description.end(), '\n', ' ');
  return {.Name = "ReceiverSim",
          .Version = {},
          .Summary = "play a receiver of a wireless sensor network for Traffic",
          .Synopsis = {"[OPTION]..."},
          .Description = {description,
                          "It prints the port it listens on (or the device it writes to) and runs until it has "
                          "sent --count lines or is stopped."},
          .Options = {},
          .Files = {},
          .ExitStatus = {{"0", "--count lines were sent, or --help or --version."},
                         {"1", "An unknown option; the port cannot be listened on or the serial device opened."},
                         {"2", "An option value out of its range."}},
          .SeeAlso = {"Traffic(1)"},
          .Footer =
              "For example, ReceiverSim --port 0 --sensors 200 --rate 50 prints the port it chose; "
              "Traffic -I<port> then shows the simulated site."};
}

// Writes generated lines to every connected TCP client, or to one serial device, either paced at
// --rate or flooded as fast as the sinks drain. sent_ counts lines handed to the sinks, and Finish
// ends the run once it reaches --count.
class ReceiverSim : public QObject {
 public:
  explicit ReceiverSim(const SimRun& run) : run_(run), gen_(run.Lines) {
    connect(&tick_, &QTimer::timeout, this, &ReceiverSim::Tick);
    // A zero interval fires on every pass of the event loop, so a flood is held back only by
    // FloodBatch and by Tick stopping the timer on backlog.
    tick_.setInterval(Flooding() ? 0 : TickMs);
  }

  // Binds the loopback address only; the clock starts later, when the first client connects.
  bool Listen() {
    connect(&server_, &QTcpServer::newConnection, this, &ReceiverSim::Accept);
    if (!server_.listen(QHostAddress::LocalHost, static_cast<quint16>(run_.Port))) {
      std::fprintf(stderr, "ReceiverSim: cannot listen on 127.0.0.1:%d: %s\n", run_.Port,
                   qPrintable(server_.errorString()));
      return false;
    }
    // serverPort is the port actually bound, which is how a --port 0 run reports its choice; the
    // flush lets a process reading a pipe see it at once.
    std::printf("ReceiverSim listening on 127.0.0.1:%d\n", server_.serverPort());
    std::fflush(stdout);
    return true;
  }

  bool OpenSerial() {
    serial_.setPortName(run_.Serial);
    serial_.setBaudRate(19200);
    if (!serial_.open(QIODevice::ReadWrite)) {
      std::fprintf(stderr, "ReceiverSim: cannot open %s: %s\n", qPrintable(run_.Serial),
                   qPrintable(serial_.errorString()));
      return false;
    }
    // A pseudo terminal refuses the modem lines; that is no reason to stop.
    if (!serial_.setDataTerminalReady(true)) serial_.clearError();
    connect(&serial_, &QSerialPort::readyRead, this, [this] { serial_.readAll(); });
    // In a flood, a sink taking bytes may restart a timer that Tick stopped for backlog.
    connect(&serial_, &QSerialPort::bytesWritten, this, &ReceiverSim::Resume);
    std::printf("ReceiverSim writing to %s\n", qPrintable(run_.Serial));
    std::fflush(stdout);
    // A serial device is a sink from the start, so pacing begins now rather than on a connection.
    StartClock();
    return true;
  }

 private:
  // Rate 0, which --rate accepts, or any rate at or above FloodRate means no pacing.
  bool Flooding() const { return run_.Rate <= 0 || run_.Rate >= FloodRate; }
  bool HasSinks() const { return serial_.isOpen() || !clients_.empty(); }

  // sentAtStart_ marks the lines already sent, so after a stretch with no sink the rate counts
  // from now on, with no burst to make up the gap.
  void StartClock() {
    clock_.start();
    sentAtStart_ = sent_;
    tick_.start();
  }

  // Takes every pending connection; each client gets the lines written after it joins, and only
  // the first one into an empty list restarts the clock.
  void Accept() {
    while (QTcpSocket* client = server_.nextPendingConnection()) {
      const bool first = clients_.empty();
      clients_.push_back(client);
      // The monitor's keep-alive and anything else it sends is read and dropped.
      connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
      connect(client, &QTcpSocket::disconnected, this, [this, client] { Drop(client); });
      connect(client, &QTcpSocket::bytesWritten, this, &ReceiverSim::Resume);
      if (first) StartClock();
    }
    // A flood's timer may have been stopped by backlog or by the last Drop; a new sink may let it
    // run again.
    Resume();
  }

  void Drop(QTcpSocket* client) {
    std::erase(clients_, client);
    client->deleteLater();
    // With no client left a tick would send nothing, so the timer waits for the next Accept.
    if (clients_.empty()) tick_.stop();
    // During Finish, the last client hanging up ends the program before the FlushWaitMs fallback
    // does.
    if (finishing_ && clients_.empty()) QCoreApplication::quit();
    Resume();  // the client that held the flood back may be the one gone
  }

  // Paced: lines owed by elapsed time less lines sent since StartClock. At rate 10 with 2500 ms
  // elapsed, 25 are owed; with 20 sent, 5 are due. The cast truncates, so a fraction of a line
  // waits for a later tick.
  qint64 Due() const {
    if (Flooding()) return Backlogged() ? 0 : FloodBatch;
    const qint64 owed = static_cast<qint64>(clock_.elapsed() * run_.Rate / 1000.0) - (sent_ - sentAtStart_);
    return std::min<qint64>(owed, MaxLinesPerTick);
  }

  // Any one sink behind is enough, since every client gets every line and the slowest sets the
  // pace.
  bool Backlogged() const {
    if (serial_.isOpen() && serial_.bytesToWrite() > MaxQueuedBytes) return true;
    for (const QTcpSocket* c : clients_)
      if (c->bytesToWrite() > MaxQueuedBytes) return true;
    return false;
  }

  // Without a sink nothing is generated or counted.
  void Tick() {
    if (!HasSinks()) return;
    qint64 due = Due();
    // Keeps the total at --count exactly: with count 100 and 97 sent, at most 3 go out.
    if (run_.Count > 0) due = std::min(due, run_.Count - sent_);
    QByteArray chunk;
    // The tick's lines are joined and written once to each sink.
    for (qint64 i = 0; i < due; ++i) chunk += QByteArray::fromStdString(gen_.NextLine());
    sent_ += due;
    Write(chunk);
    if (run_.Count > 0 && sent_ >= run_.Count) return Finish();
    // A backlogged sink is the bottleneck: wait for it to drain (Resume) instead of
    // spinning, which would take a core from the monitor under test.
    if (Flooding() && Backlogged()) tick_.stop();
  }

  // Only a flood stops its own timer, so only a flood restarts it here; after Finish, or while a
  // sink is behind, it stays stopped.
  void Resume() {
    if (!Flooding() || finishing_ || tick_.isActive() || !HasSinks() || Backlogged()) return;
    tick_.start();
  }

  void Write(const QByteArray& chunk) {
    if (chunk.isEmpty()) return;
    if (serial_.isOpen()) serial_.write(chunk);
    for (QTcpSocket* c : clients_) c->write(chunk);
  }

  // finishing_ keeps Resume from restarting the timer and lets Drop quit once the last client
  // leaves.
  void Finish() {
    tick_.stop();
    finishing_ = true;
    if (serial_.isOpen()) {
      // Gives the device up to FlushWaitMs to take what is queued, then quits whatever is left.
      serial_.waitForBytesWritten(FlushWaitMs);
      QCoreApplication::quit();
      return;
    }
    // Half-close once everything is sent, and let each client hang up itself: closing
    // with its keep-alive still unread would reset the connection, and a client whose
    // next write then fails loses the lines it has not read yet.
    const std::vector<QTcpSocket*> clients = clients_;
    // A copy, because a client may hang up during a wait and Drop then erases it from clients_.
    for (QTcpSocket* c : clients) {
      // Waits until the socket's buffer is empty; a wait that times out or fails ends the loop,
      // and the socket is half-closed anyway.
      while (c->bytesToWrite() > 0 && c->waitForBytesWritten(FlushWaitMs)) {
      }
      ::shutdown(static_cast<int>(c->socketDescriptor()), SHUT_WR);
    }
    QTimer::singleShot(FlushWaitMs, &QCoreApplication::quit);  // for a client that never hangs up
  }

  SimRun run_;
  LineGen gen_;
  QTcpServer server_;
  QSerialPort serial_;
  std::vector<QTcpSocket*> clients_;
  QTimer tick_;
  QElapsedTimer clock_;
  qint64 sent_ = 0;
  qint64 sentAtStart_ = 0;
  bool finishing_ = false;
};

// Fills run and gives false after printing which value is out of range; an unknown option, --help
// and --version end the program inside ProcessCommandLine.
bool ParseRun(const QCoreApplication& app, SimRun& run) {
  QCommandLineParser parser;
  parser.setApplicationDescription(UsageText);
  parser.addHelpOption();
  parser.addVersionOption();
  const QList<QCommandLineOption> options = {
      {"port", "TCP port on 127.0.0.1 (0: any free port, printed at start).", "n", QString::number(DefaultPort)},
      {"serial", "Write to this serial device (e.g. /dev/pts/3) instead of listening.", "path"},
      {"sensors", "Number of sensors, of many kinds and both serial-number layouts.", "n", "20"},
      {"repeaters", "Repeaters relaying part of the lines (0..32, doubled letters).", "n", "0"},
      {"entries", "Entry points named in the line suffix (0: no suffix).", "n", "0"},
      {"names", "Give every sensor a name in the line suffix."},
      {"dups", "Percent of lines that repeat the previous packet.", "percent", "0"},
      {"garbage", "Percent of malformed lines.", "percent", "0"},
      {"rate", "Lines per second; 0 = as fast as possible.", "lines", QString::number(DefaultRate)},
      {"count", "Stop after this many lines (0: never).", "n", "0"},
      {"seed", "Seed of the line generator.", "n", "1"},
      {"crlf", "End lines with CR LF instead of CR."},
  };
  parser.addOptions(options);
  // Not in options, and hidden from help, so neither --help nor the page lists it.
  parser.addOption(ManPageOption());
  ProcessCommandLine(parser, app);
  // The page is built from the very list the parser reads, so it shows those options and their
  // defaults.
  if (parser.isSet("man")) {
    run.ManPage = toolkit::ManPage(ParserProgramHelp(ReceiverSimHelp(), options, true));
    return true;
  }

  int seed = 1, count = 0;
  // Evaluated left to right and stopped at the first bad value, so only one message is printed.
  bool ok = ReadInt(parser, "port", 0, 65535, run.Port) && ReadInt(parser, "sensors", 1, 100000, run.Lines.Sensors) &&
            ReadInt(parser, "repeaters", 0, LineGen::MaxRepeaters, run.Lines.Repeaters) &&
            ReadInt(parser, "entries", 0, 254, run.Lines.Entries) &&
            ReadInt(parser, "dups", 0, 100, run.Lines.DupPercent) &&
            ReadInt(parser, "garbage", 0, 100, run.Lines.GarbagePercent) &&
            ReadInt(parser, "count", 0, 2147483647, count) && ReadInt(parser, "seed", 0, 2147483647, seed);
  if (!ok) return false;
  // Fractional rates work, e.g. 0.5 is one line every two seconds; a negative or non-numeric value
  // is refused.
  run.Rate = parser.value("rate").toDouble(&ok);
  if (!ok || run.Rate < 0) {
    std::fprintf(stderr, "ReceiverSim: --rate must be a number of lines per second, 0 or more\n");
    return false;
  }
  run.Count = count;
  // A seed of 0..2147483647 keeps its value as uint32_t.
  run.Lines.Seed = static_cast<uint32_t>(seed);
  run.Lines.SensorNames = parser.isSet("names");
  run.Lines.CrLf = parser.isSet("crlf");
  run.Serial = parser.value("serial");
  return true;
}
}  // namespace
}  // namespace sim

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("ReceiverSim");
  QCoreApplication::setApplicationVersion(SNT_VERSION);
  sim::SimRun run;
  // A value out of range exits with 2.
  if (!sim::ParseRun(app, run)) return sim::ExitBadValue;
  // A --man run prints the page and exits 0 without opening any port or device.
  if (!run.ManPage.empty()) return toolkit::Deliver({.Code = 0, .Out = run.ManPage, .Err = {}});
  sim::ReceiverSim sim(run);
  // --serial picks the device; without it the program listens on TCP.
  const bool started = run.Serial.isEmpty() ? sim.Listen() : sim.OpenSerial();
  if (!started) return sim::ExitCannotOpen;
  return app.exec();
}
