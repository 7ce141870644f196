/*
 * Tests the simulated line generator and the ReceiverSim program that uses it. Generated or
 * received lines go through the monitor's DecodeLine into a sink that keeps every reading, and
 * checks are made on how many were accepted and what they carry. The simulator runs as a separate
 * process. Its first line of standard output names the address it listens on or the serial device
 * it writes to. The test then reads from it over a TcpLink, a raw socket or a SerialLink on a
 * socat pseudo-terminal pair.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "traffic/core/Decoder.h"
#include "sim/LineGen.h"
#include "toolkit/Version.h"
#include "PtyPair.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"

using namespace traffic;

namespace {
// One long limit for every wait here, because the simulator is a separate process whose start-up
// and output pace are outside the test's control.
constexpr int WaitMs = 10000;

// qWaitFor keeps the Qt event loop running while it polls, so link signals and QProcess output are
// delivered during the wait.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WaitMs); }

// Keeps every reading in arrival order, so tests can compare neighbours (duplicates) or whole sets
// (serials, kinds, letters).
struct Readings : ReadingSink {
  std::vector<Reading> all;
  void ApplyReading(const Reading& reading) override { all.push_back(reading); }
};

// Decodes lines as the monitor does; returns how many formed a reading.
int Decode(const std::vector<std::string>& lines, Readings& readings) {
  static const LineOrigin origin{NoEntry, "Sim"};  // a link without Close item; readings view its name
  int accepted = 0;
  // Only DecodeResult::Accepted counts; any other result adds nothing, so a return of 0 means no
  // line became a reading.
  for (const std::string& line : lines)
    accepted += DecodeLine(line, origin, readings) == DecodeResult::Accepted ? 1 : 0;
  return accepted;
}

std::vector<std::string> Generate(sim::LineGen& gen, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    // Every generated line must end with a carriage return, which is removed before decoding; a
    // line without one fails the expectation and then loses its last real character.
    std::string line = gen.NextLine();
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Starts ReceiverSim with the arguments and waits for its first line of output.
QString StartSim(QProcess& sim, const QStringList& args) {
  // SNT_BIN_DIR is a build-time macro giving the directory where the ReceiverSim executable is
  // built.
  sim.start(QString(SNT_BIN_DIR) + "/ReceiverSim", args);
  QByteArray out;
  // The wait's result is ignored: on a timeout whatever was read is returned, and each caller
  // checks the banner's prefix instead.
  WaitFor([&] {
    out += sim.readAllStandardOutput();
    return out.contains('\n');
  });
  return QString::fromLocal8Bit(out).trimmed();
}
}  // namespace

TEST(LineGen, EveryValidLineDecodesWithItsSensorRepeaterEntryAndName) {
  sim::LineOptions options;
  options.Sensors = 60;
  options.Repeaters = 3;
  options.Entries = 4;
  options.SensorNames = true;
  sim::LineGen gen(options);
  // 600 lines over 60 sensors, 3 repeaters and 4 entry points, all meant to be valid, so every one
  // must be accepted.
  const std::vector<std::string> lines = Generate(gen, 600);
  Readings readings;
  ASSERT_EQ(Decode(lines, readings), 600);

  std::set<int64_t> expectedSerials;
  for (const sim::SimulatedSensor& s : gen.Sensors()) expectedSerials.insert(s.SerialNumber);
  std::set<int64_t> serials;
  std::set<int> kinds, letters;
  for (const Reading& r : readings.all) {
    serials.insert(r.SerialNumber);
    kinds.insert(r.Kind);
    letters.insert(r.Letter);
    // Entry numbers run from 1 to options.Entries, and each reading's entry name must match the
    // generator's own name for that number.
    ASSERT_GE(r.Entry, 1);
    ASSERT_LE(r.Entry, 4);
    EXPECT_EQ(r.EntryName, sim::LineGen::EntryName(r.Entry));
    EXPECT_EQ(r.SensorName.rfind("Sensor ", 0), 0u);
  }
  EXPECT_EQ(serials, expectedSerials);  // both layouts come through whole
  EXPECT_GE(kinds.size(), 20u);
  EXPECT_TRUE(kinds.count(0));  // the code outside the table
  // Three repeaters give the letters a, b and c; 0 is the letter of lines that came without a
  // repeater.
  EXPECT_EQ(letters, (std::set<int>{0, 'a', 'b', 'c'}));
}

TEST(LineGen, GarbageNeverDecodesAndDuplicatesRepeatThePacket) {
  sim::LineOptions options;
  options.GarbagePercent = 30;
  options.DupPercent = 20;
  sim::LineGen gen(options);
  const std::vector<std::string> lines = Generate(gen, 1000);
  Readings readings;
  // Each line that is not garbage must decode, so the accepted count is the total minus the
  // generator's own garbage tally.
  EXPECT_EQ(Decode(lines, readings), 1000 - static_cast<int>(gen.GarbageLines()));
  // With 30 percent garbage over 1000 lines, more than 200 spoiled lines are expected.
  EXPECT_GT(gen.GarbageLines(), 200u);

  int repeats = 0;
  // A duplicate shows as two neighbouring readings with the same Crc and the same serial number.
  for (std::size_t i = 1; i < readings.all.size(); ++i)
    repeats += readings.all[i].Crc == readings.all[i - 1].Crc &&
               readings.all[i].SerialNumber == readings.all[i - 1].SerialNumber;
  EXPECT_GT(repeats, 50);
}

// Every kind of spoiled line, over every sensor: a packet whose hex has no letter
// must not turn valid when it is sent in lower case.
TEST(LineGen, NoMalformedLineDecodesWhateverThePacket) {
  sim::LineOptions options;
  options.Sensors = 48;
  options.GarbagePercent = 100;
  sim::LineGen gen(options);
  Readings readings;
  // With GarbagePercent at 100, every one of the 20000 lines is spoiled, so none may yield a
  // reading.
  EXPECT_EQ(Decode(Generate(gen, 20000), readings), 0);
}

TEST(ReceiverSim, StreamsToATcpClientAndIgnoresTheKeepAlive) {
  QProcess sim;
  // Port 0 lets the system pick a free port, which the banner reports; rate 0 sends without pause,
  // and after the 500 counted lines the simulator ends the stream.
  const QString banner = StartSim(sim, {"--port", "0", "--rate", "0", "--count", "500", "--sensors", "7", "--entries",
                                        "2", "--repeaters", "2", "--crlf"});
  ASSERT_TRUE(banner.startsWith("ReceiverSim listening on 127.0.0.1:")) << banner.toStdString();
  // The port is the text after the banner's last colon.
  const int port = banner.section(':', -1).toInt();

  TcpLink link("127.0.0.1", port);
  link.SetKeepAlivePeriod(5);  // a stream of keep-alives the simulator must shrug off
  std::vector<std::string> lines;
  std::vector<LinkState> states;
  QObject::connect(&link, &ReceiverLink::lineReceived, [&](const std::string& line) { lines.push_back(line); });
  QObject::connect(&link, &ReceiverLink::stateChanged, [&](LinkState state) { states.push_back(state); });
  link.Open();
  // Waits for two state changes, opened and then closed by the simulator at the end of the count.
  ASSERT_TRUE(WaitFor([&] { return states.size() == 2; })) << lines.size() << " lines";
  EXPECT_EQ(states, (std::vector<LinkState>{LinkState::Open, LinkState::Closed}));
  ASSERT_EQ(lines.size(), 500u);
  // Lines are split at CR, so from the second line on each starts with the LF left over from the
  // previous CR LF; the first line has none before it.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].front(), '\n');  // LF of CR LF
  Readings readings;
  EXPECT_EQ(Decode(lines, readings), 500);
  // After a counted stream the simulator exits on its own with code 0.
  EXPECT_TRUE(WaitFor([&] { return sim.state() == QProcess::NotRunning; }));
  EXPECT_EQ(sim.exitCode(), 0);
}

// At the end of a counted stream the simulator half-closes and waits for the client to
// hang up: closing at once would answer the client's next keep-alive with a reset,
// and a client whose keep-alive write fails loses the lines it has not read yet.
TEST(ReceiverSim, EndsAStreamWithoutResettingTheClient) {
  QProcess sim;
  const QString banner = StartSim(sim, {"--port", "0", "--rate", "0", "--count", "50"});
  ASSERT_TRUE(banner.startsWith("ReceiverSim listening on 127.0.0.1:")) << banner.toStdString();
  // A raw socket is used instead of a TcpLink so that a failed send after the end of the stream
  // can be seen directly.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(banner.section(':', -1).toInt()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  std::string received;
  char buffer[4096];
  // Reads until recv returns 0, which is the simulator's half-close, or an error.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
  // One carriage return per line: all 50 counted lines arrived.
  EXPECT_EQ(std::count(received.begin(), received.end(), '\r'), 50);

  bool reset = false;  // keep-alives after the end of the stream, as a monitor sends them
  for (int i = 0; i < 20 && !reset; ++i) {
    // MSG_NOSIGNAL turns a write to a reset connection into an error return instead of a SIGPIPE
    // that would end the test process; 20 sends 10 ms apart give a reset time to show.
    reset = ::send(fd, KeepAlive.data(), KeepAlive.size(), MSG_NOSIGNAL) < 0;
    QTest::qWait(10);
  }
  // errno is only meaningful when a send failed.
  EXPECT_FALSE(reset) << std::strerror(errno);
  ::close(fd);
  EXPECT_TRUE(WaitFor([&] { return sim.state() == QProcess::NotRunning; }));
  EXPECT_EQ(sim.exitCode(), 0);
}

TEST(ReceiverSim, WritesToAPseudoTerminal) {
  PtyPair pty;
  // Without socat there is no pseudo-terminal pair, so the test is skipped rather than failed.
  if (!pty.Start()) GTEST_SKIP() << NoSocat;
  SerialLink link(1, pty.LinkEnd());
  std::vector<std::string> lines;
  QObject::connect(&link, &ReceiverLink::lineReceived, [&](const std::string& line) { lines.push_back(line); });
  // The link is opened on its end before the simulator starts writing to the other end.
  link.Open();

  QProcess sim;
  const QString banner = StartSim(
      sim, {"--serial", QString::fromStdString(pty.ReceiverEnd()), "--rate", "0", "--sensors", "40", "--names"});
  ASSERT_TRUE(banner.startsWith("ReceiverSim writing to")) << banner.toStdString();
  // The simulator has no count here and keeps writing, so it is stopped once 300 lines have
  // arrived.
  ASSERT_TRUE(WaitFor([&] { return lines.size() >= 300; })) << lines.size() << " lines";
  sim.terminate();
  EXPECT_TRUE(WaitFor([&] { return sim.state() == QProcess::NotRunning; }));
  // More lines may arrive before the process stops; only the first 300 are decoded.
  lines.resize(300);
  Readings readings;
  EXPECT_EQ(Decode(lines, readings), 300);
  link.Close();
}

TEST(ReceiverSim, RefusesBadOptionsWithAReason) {
  const struct {
    QStringList args;
    int code;
    QByteArray out;  // a part of standard output
    QByteArray err;  // a part of standard error
  } cases[] = {
      {{"--repeaters", "40"}, 2, "", "--repeaters must be a number from 0 to 32"},
      {{"--sensor", "5"}, 1, "", "ReceiverSim: Unknown option 'sensor'.\nTry 'ReceiverSim --help' for the options.\n"},
      {{"--help"}, 0, "--sensors <n>", ""},
      {{"--version"}, 0, "ReceiverSim " SNT_VERSION "\n", ""},
      {{"--man"}, 0, ".TH RECEIVERSIM 1", ""},
  };
  // Each case starts a fresh process; an empty out or err part is contained in any output, so that
  // side goes unchecked for the case.
  for (const auto& c : cases) {
    QProcess sim;
    // Exit code 2 is expected for an out-of-range value, 1 for an unknown option and 0 for help,
    // version and manual page output.
    sim.start(QString(SNT_BIN_DIR) + "/ReceiverSim", c.args);
    ASSERT_TRUE(sim.waitForFinished(WaitMs));
    EXPECT_EQ(sim.exitCode(), c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(sim.readAllStandardOutput().contains(c.out)) << c.args.join(' ').toStdString();
    EXPECT_TRUE(sim.readAllStandardError().contains(c.err)) << c.args.join(' ').toStdString();
  }
}
