// DeviceSim, run as the program it is: requests from a QUdpSocket on 127.0.0.1, replies
// checked byte for byte; and a real "Discover --list" sweeping a range of simulators.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <functional>
#include <memory>

#include "sim/DeviceReply.h"

namespace {
constexpr int WaitMs = 10000;
constexpr int QuietMs = 300;  // how long to listen for replies that must not come
const QHostAddress RequesterAddress("127.0.0.1");

QByteArray Request(uint16_t seq) {
  const char bytes[] = {'\xC3', '\x3C', 0, 0, static_cast<char>(seq >> 8), static_cast<char>(seq & 0xFF)};
  return QByteArray(bytes, sizeof bytes);
}

// One DeviceSim process, stopped at the end of the test.
class Sim {
 public:
  // Starts DeviceSim and waits for its banner; Port() is 0 when it did not come.
  explicit Sim(const QStringList& args, const QString& address = "127.0.0.2") {
    process_.start(QString(SNT_BIN_DIR) + "/DeviceSim", QStringList{"--address", address} + args);
    (void)QTest::qWaitFor(
        [&] {
          banner_ += process_.readAllStandardOutput();
          return banner_.contains('\n') || process_.state() == QProcess::NotRunning;
        },
        WaitMs);
    const QRegularExpressionMatch m =
        QRegularExpression("^DeviceSim listening on ([0-9.]+):([0-9]+)\n").match(QString::fromLatin1(banner_));
    if (m.hasMatch()) port_ = static_cast<quint16>(m.captured(2).toUInt());
  }
  ~Sim() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(WaitMs);
  }

  quint16 Port() const { return port_; }
  QProcess& Process() { return process_; }
  QByteArray Banner() const { return banner_; }

 private:
  QProcess process_;
  QByteArray banner_;
  quint16 port_ = 0;
};

// A requester on 127.0.0.1 that collects whatever arrives at its port.
class Requester {
 public:
  Requester() { socket_.bind(RequesterAddress, 0); }
  explicit Requester(quint16 port) { socket_.bind(RequesterAddress, port); }

  quint16 Port() const { return socket_.localPort(); }
  void Send(const QByteArray& data, quint16 port, const QString& to = "127.0.0.2") {
    socket_.writeDatagram(data, QHostAddress(to), port);
  }
  bool WaitFor(std::size_t count) {
    return QTest::qWaitFor([&] { return Drain() >= count; }, WaitMs);
  }
  std::size_t Settle() {  // what has arrived once the line has been quiet for a while
    QTest::qWait(QuietMs);
    return Drain();
  }
  std::vector<QNetworkDatagram> Replies;

 private:
  std::size_t Drain() {
    while (socket_.hasPendingDatagrams()) Replies.push_back(socket_.receiveDatagram());
    return Replies.size();
  }
  QUdpSocket socket_;
};

// The simple child elements of a reply's DISC document, by name.
QMap<QString, QString> DiscValues(const QByteArray& reply) {
  QMap<QString, QString> values;
  const QString text = QString::fromLatin1(reply.mid(4));
  QRegularExpressionMatchIterator it = QRegularExpression("<(\\w+)>([^<]*)</\\1>").globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    values[m.captured(1)] = m.captured(2);
  }
  return values;
}

bool HasReplyHeader(const QByteArray& d) { return d.startsWith(QByteArray("\xC3\x3C\x00\x01", 4)); }
}  // namespace

TEST(DeviceReply, ReadsOnlyWellFormedRequests) {
  using sim::ReadRequest;
  EXPECT_EQ(ReadRequest(std::string("\xC3\x3C\x00\x00\x01\x02", 6)), 0x0102);  // high byte first
  EXPECT_EQ(ReadRequest(std::string("\xC3\x3C\x00\x00\xFF\xFF", 6)), 0xFFFF);
  for (const std::string& notRequest : {std::string("\xC3\x3C\x00\x00\x01", 5),          // short
                                        std::string("\xC3\x3C\x00\x00\x01\x02\x03", 7),  // long
                                        std::string("\xC3\x3C\x00\x01\x01\x02", 6),      // a reply
                                        std::string("\xC3\x00\x00\x00\x01\x02", 6)})     // half a header
    EXPECT_FALSE(ReadRequest(notRequest)) << QByteArray::fromStdString(notRequest).toHex().toStdString();
}

// Every value from its option, sent from the listening address to the requester's
// address at the reply port; datagrams that are no request get no answer.
TEST(DeviceSim, AnswersEachRequestWithItsDeviceRecordAndNothingElse) {
  Requester requester;
  Sim sim({"--port",     "0",           "--reply-port",  QString::number(requester.Port()),
           "--id",       "Boiler room", "--type",        "TM",
           "--sensors",  "12",          "--reported-ip", "10.0.0.99",
           "--cmd-port", "10002",       "--http-port",   "8080",
           "--udp-port", "6768",        "--mac",         "00-50-C2-00-00-01",
           "--loc",      "B",           "--version",     "2.7.1"});
  ASSERT_NE(sim.Port(), 0) << sim.Banner().toStdString();

  requester.Send("hello", sim.Port());
  requester.Send(QByteArray("\xC3\x3C\x00\x01<DISC/>", 11), sim.Port());  // another device's reply
  requester.Send(Request(7).left(5), sim.Port());
  requester.Send(Request(7), sim.Port());
  ASSERT_TRUE(requester.WaitFor(1));
  ASSERT_EQ(requester.Settle(), 1u);
  const QNetworkDatagram& reply = requester.Replies[0];
  EXPECT_EQ(reply.data(), QByteArray("\xC3\x3C\x00\x01", 4) +
                              "<DISC><ID>Boiler room</ID><Type>TM</Type><NoSens>12</NoSens><IP>10.0.0.99</IP>"
                              "<CmdP>10002</CmdP><HP>8080</HP><UDPP>6768</UDPP><Mac>00-50-C2-00-00-01</Mac>"
                              "<Loc>B</Loc><Ver>2.7.1</Ver></DISC>");
  EXPECT_EQ(reply.senderAddress(), QHostAddress("127.0.0.2"));
  EXPECT_EQ(reply.senderPort(), sim.Port());
}

// Devices answer to the discovery port, not to the port the request came from; by
// default the simulator reports its own address, a MAC made from it and its port.
TEST(DeviceSim, RepliesToTheDiscoveryPortWithDefaultsMadeFromItsAddress) {
  Sim sim({"--port", "0"}, "127.0.0.3");
  ASSERT_NE(sim.Port(), 0) << sim.Banner().toStdString();
  Requester discoveryPort(sim.Port());  // 127.0.0.1 at the same port, as Discover listens
  ASSERT_EQ(discoveryPort.Port(), sim.Port());
  Requester sender;
  sender.Send(Request(1), sim.Port(), "127.0.0.3");
  ASSERT_TRUE(discoveryPort.WaitFor(1));
  EXPECT_EQ(sender.Settle(), 0u);

  const QMap<QString, QString> values = DiscValues(discoveryPort.Replies[0].data());
  EXPECT_EQ(values["IP"], "127.0.0.3");
  EXPECT_EQ(values["Mac"], "02-00-7F-00-00-03");
  EXPECT_EQ(values["UDPP"], QString::number(sim.Port()));
  EXPECT_EQ(values.size(), 10);
}

struct FaultCase {
  const char* name;
  QStringList args;
  std::size_t replies;
  std::function<void(const QByteArray&)> check;
};

TEST(DeviceSim, FaultOptionsSpoilTheReplyAsAsked) {
  const FaultCase cases[] = {
      {"bad-header",
       {"--bad-header"},
       1,
       [](const QByteArray& d) {
         // Fails the acceptance rule: byte 3 says reply, but none of bytes 0..2 is right.
         ASSERT_GE(d.size(), 4);
         EXPECT_NE(d[0], '\xC3');
         EXPECT_NE(d[1], '\x3C');
         EXPECT_NE(d[2], '\x00');
         EXPECT_EQ(d[3], '\x01');
         EXPECT_EQ(DiscValues(d)["ID"], "DeviceSim");
       }},
      {"garbage",
       {"--garbage"},
       1,
       [](const QByteArray& d) {
         EXPECT_TRUE(HasReplyHeader(d));
         EXPECT_GT(d.size(), 4);
         EXPECT_FALSE(d.mid(4).contains('<'));  // not one tag
       }},
      {"oversize",
       {"--oversize"},
       1,
       [](const QByteArray& d) {
         EXPECT_TRUE(HasReplyHeader(d));
         EXPECT_EQ(d.size(), 8192);  // the most Discover reads in one datagram
         EXPECT_TRUE(d.endsWith("</DISC>"));
         // The device's values come before the padding, past any 2 KB cut.
         EXPECT_LT(d.indexOf("<Ver>2.6</Ver>"), 2048);
       }},
      {"shell-metachar",
       {"--shell-metachar"},
       1,
       [](const QByteArray& d) {
         EXPECT_TRUE(HasReplyHeader(d));
         const QMap<QString, QString> v = DiscValues(d);
         EXPECT_EQ(v.size(), 10);
         // Each text fits Discover's width for it, so it reaches the window whole.
         EXPECT_LE(v["ID"].size(), 30);
         EXPECT_LE(v["Mac"].size(), 30);
         EXPECT_LE(v["IP"].size(), 16);
         EXPECT_LE(v["Ver"].size(), 6);
         EXPECT_TRUE(v["ID"].contains("$(touch /tmp/")) << v["ID"].toStdString();
         EXPECT_TRUE(v["Mac"].contains("`touch /tmp/")) << v["Mac"].toStdString();
         const QString all = v.values().join(' ');
         for (const char* metachar : {";", "|", "\"", "'"}) EXPECT_TRUE(all.contains(metachar)) << metachar;
       }},
      {"flood", {"--flood", "5"}, 5, [](const QByteArray& d) { EXPECT_TRUE(HasReplyHeader(d)); }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Requester requester;
    Sim sim(QStringList{"--port", "0", "--reply-port", QString::number(requester.Port())} + c.args);
    ASSERT_NE(sim.Port(), 0) << sim.Banner().toStdString();
    requester.Send(Request(1), sim.Port());
    ASSERT_TRUE(requester.WaitFor(c.replies));
    ASSERT_EQ(requester.Settle(), c.replies);
    for (const QNetworkDatagram& reply : requester.Replies) c.check(reply.data());
  }
}

TEST(DeviceSim, AnswersLateWhenAskedAndExitsAfterItsCount) {
  Requester requester;
  Sim sim({"--port", "0", "--reply-port", QString::number(requester.Port()), "--delay-ms", "400", "--count", "2"});
  ASSERT_NE(sim.Port(), 0) << sim.Banner().toStdString();
  QElapsedTimer clock;
  clock.start();
  requester.Send(Request(1), sim.Port());
  ASSERT_TRUE(requester.WaitFor(1));
  EXPECT_GE(clock.elapsed(), 400);
  requester.Send(Request(2), sim.Port());
  ASSERT_TRUE(requester.WaitFor(2));
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim.Process().state() == QProcess::NotRunning; }, WaitMs));
  EXPECT_EQ(sim.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(sim.Process().exitCode(), 0);
}

TEST(DeviceSim, SaysWhyItCannotListen) {
  QUdpSocket holder;  // takes the address and port without sharing them
  ASSERT_TRUE(holder.bind(QHostAddress("127.0.0.2"), 0));
  const struct {
    QString address;
    QString port;
    int exitCode;
    const char* message;
  } cases[] = {
      {"127.0.0.2", QString::number(holder.localPort()), 2, "DeviceSim: cannot listen on 127.0.0.2:"},
      {"10.1.2.3", "0", 1, "would answer on a real network"},
      {"localhost", "0", 1, "--address must be an IPv4 address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SNT_IN_NETNS");
    sim.setProcessEnvironment(env);
    sim.start(QString(SNT_BIN_DIR) + "/DeviceSim", {"--address", c.address, "--port", c.port});
    ASSERT_TRUE(sim.waitForFinished(WaitMs));
    EXPECT_EQ(sim.exitCode(), c.exitCode);
    EXPECT_TRUE(sim.readAllStandardError().contains(c.message));
    EXPECT_TRUE(sim.readAllStandardOutput().isEmpty());
  }
}

// A real Discover in Scan Range over 127.0.0.2..127.0.0.4 lists the simulators it
// probes, each with the address it reports and the one its reply came from; the end
// mark 127.0.0.4 is never probed.
TEST(DeviceSimWithDiscover, ScanRangeListsTheSimulators) {
  const QString discover = QString(SNT_BIN_DIR) + "/Discover";
  if (!QFile::exists(discover)) GTEST_SKIP() << "Discover is not built";
  Sim first({"--port", "0", "--id", "Boiler room", "--type", "KM"}, "127.0.0.2");
  ASSERT_NE(first.Port(), 0) << first.Banner().toStdString();
  const QString port = QString::number(first.Port());
  Sim misconfigured({"--port", port, "--id", "Tank north", "--type", "TM", "--reported-ip", "10.0.0.99"}, "127.0.0.3");
  Sim endMark({"--port", port, "--id", "End mark"}, "127.0.0.4");
  ASSERT_NE(misconfigured.Port(), 0) << misconfigured.Banner().toStdString();
  ASSERT_NE(endMark.Port(), 0) << endMark.Banner().toStdString();

  // Discover reads its settings beside the program.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QFile::copy(discover, dir.filePath("Discover")));
  QFile ini(dir.filePath("Discover.INI"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Settings]\r\nDiscoverMode=Scan Range\r\nIPPort=" + port.toLatin1() +
            "\r\nStartIPRange=127.0.0.2\r\nEndIPRange=127.0.0.4\r\n");
  ini.close();

  QProcess run;
  run.start(dir.filePath("Discover"), {"--list", "--seconds", "2"});
  ASSERT_TRUE(run.waitForFinished(WaitMs));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

  QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
  ASSERT_FALSE(lines.isEmpty());
  const QList<QByteArray> header = lines.takeFirst().split(',');
  QMap<QByteArray, QList<QByteArray>> byName;  // no field below holds a comma
  for (const QByteArray& line : lines) byName[line.split(',')[header.indexOf("Name")]] = line.split(',');
  ASSERT_EQ(byName.keys(), (QList<QByteArray>{"Boiler room", "Tank north"}));
  const auto field = [&](const QByteArray& name, const char* column) { return byName[name][header.indexOf(column)]; };
  EXPECT_EQ(field("Boiler room", "Type"), "Krelo Manager");
  EXPECT_EQ(field("Boiler room", "Serial No"), "02-00-7F-00-00-02");
  EXPECT_EQ(field("Boiler room", "IP Address"), "127.0.0.2");
  EXPECT_EQ(field("Boiler room", "Remote IP Address"), "127.0.0.2");
  EXPECT_EQ(field("Tank north", "Type"), "Tessar Manager");
  EXPECT_EQ(field("Tank north", "IP Address"), "10.0.0.99");
  EXPECT_EQ(field("Tank north", "Remote IP Address"), "127.0.0.3");
  EXPECT_EQ(field("Tank north", "Remote UDP Port"), port.toLatin1());
}
