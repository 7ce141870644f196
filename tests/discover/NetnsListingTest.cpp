// "Discover --list" from end to end inside the private network namespace of
// netns_run.sh: a real Discover process in each mode, with DeviceSims in the device
// networks' namespaces (or responders on loopback addresses), lists exactly the devices
// it should reach.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "DiscoveryFixtures.h"

using namespace discover;

namespace {

QByteArray DeviceReply(const char* mac, const char* name, const char* type) {
  return ReplyDatagram(std::string("<DISC><ID>") + name + "</ID><Type>" + type + "</Type><Mac>" + mac +
                       "</Mac><IP>192.168.5.1</IP><CmdP>10001</CmdP><HP>80</HP><UDPP>6767</UDPP>"
                       "<NoSens>4</NoSens><Loc>A</Loc><Ver>2.6</Ver></DISC>");
}

constexpr int WaitMs = 20000;

QString Env(const char* name) { return qEnvironmentVariable(name); }

// One DeviceSim in the namespace of a device network, stopped at the end of the test.
class NetSim {
 public:
  NetSim(const QString& netns, const QString& address, quint16 port, const QString& id) {
    process_.start("nsenter", {"--net=" + netns, "--", QCoreApplication::applicationDirPath() + "/DeviceSim",
                               "--address", address, "--port", QString::number(port), "--id", id});
    listening_ = QTest::qWaitFor([&] { return Output().contains("DeviceSim listening on"); }, WaitMs);
  }
  ~NetSim() {
    process_.kill();
    process_.waitForFinished(WaitMs);
  }
  bool Listening() const { return listening_; }
  // Sequence numbers of the requests it answered, in order.
  std::vector<int> Requests() {
    std::vector<int> seqs;
    QRegularExpressionMatchIterator it = QRegularExpression("DeviceSim request (\\d+) from").globalMatch(Output());
    while (it.hasNext()) seqs.push_back(it.next().captured(1).toInt());
    return seqs;
  }

 private:
  QString Output() {
    output_ += process_.readAllStandardOutput() + process_.readAllStandardError();
    return QString::fromLatin1(output_);
  }
  QProcess process_;
  QByteArray output_;
  bool listening_ = false;
};

// A copy of Discover with its settings in a folder of its own.
class NetnsListing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("SNT_IN_NETNS")) GTEST_SKIP() << "runs only through netns_run.sh";
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/Discover", Dir.filePath("Discover")));
    Net1 = Env("SNT_NETNS_PEER_NS");
    Net2 = Env("SNT_NETNS_PEER2_NS");
  }
  void WriteSettings(const QByteArray& text) {
    QFile ini(Dir.filePath("Discover.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\r\nIPPort=" + QByteArray::number(Port) + "\r\n" + text);
  }
  std::unique_ptr<QProcess> List(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->start(Dir.filePath("Discover"), QStringList{"--list"} + args);
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // Runs the listing to its end while the simulators answer; the names listed.
  std::set<QString> Names(QProcess& p, int expectedExit = 0) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, WaitMs));
    Stderr = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), expectedExit) << Stderr.toStdString();
    Stdout = p.readAllStandardOutput();
    std::set<QString> names;
    QList<QByteArray> lines = Stdout.split('\n');
    lines.removeAll("");
    if (!lines.isEmpty() && lines[0].startsWith("Type,")) lines.removeFirst();
    for (const QByteArray& line : lines) {
      const QJsonDocument json = QJsonDocument::fromJson(line);
      names.insert(json.isObject() ? json.object()["name"].toString() : QString::fromLatin1(line.split(',')[1]));
    }
    return names;
  }

  QTemporaryDir Dir;
  const quint16 Port = FreeUdpPort();
  QString Net1, Net2;
  QByteArray Stdout, Stderr;
};

}  // namespace

// Scan Subnet sweeps the subnet of each interface: all of the /24, and of the /20 only
// the block of ScanSubnetLimit addresses around the PC's own address.
TEST_F(NetnsListing, ScanSubnetListsTheDevicesOfEverySubnetWithinTheLimit) {
  NetSim net1(Net1, "0.0.0.0", Port, "Net1"), near(Net2, Env("SNT_NETNS_PEER2"), Port, "Near"),
      far(Net2, Env("SNT_NETNS_FAR2"), Port, "Far");
  ASSERT_TRUE(net1.Listening() && near.Listening() && far.Listening());
  WriteSettings("DiscoverMode=Scan Subnet\r\nScanSubnetLimit=64\r\n");
  auto run = List({"--seconds", "5"});
  EXPECT_EQ(Names(*run), (std::set<QString>{"Net1", "Near"}));
  EXPECT_EQ(Stderr, "");  // nothing but real errors there, and there are none
  EXPECT_TRUE(far.Requests().empty());
}

// Broadcast reaches the default route's network and, through the subnet broadcast
// addresses, every other one: the same request to each. JSON lines list them.
TEST_F(NetnsListing, BroadcastReachesEverySubnetAndListsJson) {
  NetSim net1(Net1, "0.0.0.0", Port, "Net1"), net2(Net2, "0.0.0.0", Port, "Net2");
  ASSERT_TRUE(net1.Listening() && net2.Listening());
  WriteSettings("");
  auto run = List({"--seconds", "2", "--json"});
  EXPECT_EQ(Names(*run), (std::set<QString>{"Net1", "Net2"}));
  EXPECT_EQ(Stderr, "");
  const QJsonObject first = QJsonDocument::fromJson(Stdout.split('\n')[0]).object();
  EXPECT_EQ(first["type"].toString(), "Krelo Manager");
  EXPECT_TRUE(first["commandPort"].isDouble());
  EXPECT_EQ(first["remoteUdpPort"].toInt(), Port);
  EXPECT_EQ(net2.Requests(), std::vector<int>{0});
  // Network 1 hears the request twice: at 255.255.255.255 and at 10.77.0.255.
  EXPECT_EQ(net1.Requests(), (std::vector<int>{0, 0}));
}

// One program holds the discovery port: a second Discover is told it is in use, and a
// device simulator on this PC cannot take it either.
TEST_F(NetnsListing, TheDiscoveryPortIsExclusive) {
  NetSim net1(Net1, "0.0.0.0", Port, "Net1");
  ASSERT_TRUE(net1.Listening());
  WriteSettings("");
  auto first = List({"--seconds", "3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !net1.Requests().empty(); }, WaitMs));
  auto second = List({"--seconds", "1"});
  EXPECT_TRUE(Names(*second, 2).empty());
  EXPECT_TRUE(Stderr.startsWith(QString("Discover: UDP port %1 is in use by another program.").arg(Port).toLatin1()))
      << Stderr.toStdString();
  QProcess local;
  local.start(QCoreApplication::applicationDirPath() + "/DeviceSim",
              {"--address", "0.0.0.0", "--port", QString::number(Port)});
  ASSERT_TRUE(local.waitForFinished(WaitMs));
  EXPECT_EQ(local.exitCode(), 2);  // cannot listen
  EXPECT_EQ(Names(*first), std::set<QString>{"Net1"});
}

// Scan List probes its entries in order, pauses and probes them again.
TEST_F(NetnsListing, ScanListProbesItsEntriesAndRepeats) {
  NetSim net1(Net1, "0.0.0.0", Port, "Net1"), near(Net2, Env("SNT_NETNS_PEER2"), Port, "Near"),
      far(Net2, Env("SNT_NETNS_FAR2"), Port, "Far");
  ASSERT_TRUE(net1.Listening() && near.Listening() && far.Listening());
  WriteSettings("DiscoverMode=Scan List\r\n[Scan List]\r\n1=" + Env("SNT_NETNS_FAR2").toLatin1() +
                "\r\n2=10.77.0.2-10.77.0.3\r\n");
  auto run = List({"--seconds", "6"});
  EXPECT_EQ(Names(*run), (std::set<QString>{"Net1", "Far"}));
  EXPECT_EQ(far.Requests(), (std::vector<int>{0, 3}));  // 3 probes a round
  EXPECT_EQ(net1.Requests(), (std::vector<int>{1, 4}));
  EXPECT_TRUE(near.Requests().empty());
}

TEST(ListingInNamespace, ScanRangeListsExactlyTheDevicesInTheRange) {
  if (qEnvironmentVariableIsEmpty("SNT_IN_NETNS")) GTEST_SKIP() << "runs only through netns_run.sh";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString exe = dir.filePath("Discover");
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/Discover", exe));
  {
    QFile ini(dir.filePath("Discover.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\r\nDiscoverMode=scan range\r\nStartIPRange=127.0.0.10\r\nEndIPRange=127.0.0.20\r\n");
  }
  const quint16 port = FreeUdpPort();
  struct Device {
    const char *address, *mac, *name, *type;
  } devices[] = {
      {"127.0.0.11", "00-11", "Hall", "KM"},       {"127.0.0.12", "00-12", "Tank, north", "TM"},
      {"127.0.0.13", "00-11", "Hall again", "KM"},  // same Mac: merged with .11
      {"127.0.0.15", "00-15", "Relay", "ER"},      {"127.0.0.9", "00-09", "Outside", "KM"},  // below the range
      {"127.0.0.20", "00-20", "End mark", "KM"},  // the end mark is not probed
  };
  std::vector<std::unique_ptr<DeviceResponder>> responders;
  for (const Device& d : devices) {
    auto r = std::make_unique<DeviceResponder>(port);
    ASSERT_TRUE(r->Listen(d.address));
    r->Reply = DeviceReply(d.mac, d.name, d.type);
    responders.push_back(std::move(r));
  }

  QProcess discover;
  discover.start(exe, {"--list", "--seconds", "2", QString("/P%1").arg(port)});
  ASSERT_TRUE(discover.waitForStarted());
  // The responders answer from this event loop while Discover runs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return discover.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(discover.exitCode(), 0) << discover.readAllStandardError().toStdString();

  const QList<QByteArray> lines = discover.readAllStandardOutput().split('\n');
  ASSERT_GE(lines.size(), 1);
  EXPECT_EQ(lines[0],
            "Type,Name,Serial No,IP Address,Remote IP Address,Command Port,Http Port,UDP Port,"
            "Remote UDP Port,Number of Sensors,Repeater,Version");
  const std::set<QByteArray> listed(lines.begin() + 1, lines.end() - 1);
  EXPECT_EQ(lines.last(), "");
  const QByteArray from = QByteArray::number(port);
  const std::set<QByteArray> expected = {
      // .13 answered after .11 with the same Mac: its record replaced the first one.
      "Krelo Manager,Hall again,00-11,192.168.5.1,127.0.0.13,10001,80,6767," + from + ",4,A,2.6",
      "Tessar Manager,\"Tank, north\",00-12,192.168.5.1,127.0.0.12,10001,80,6767," + from + ",4,A,2.6",
      "Ethernet Krelo Repeater,Relay,00-15,192.168.5.1,127.0.0.15,10001,na,6767," + from + ",na,A,2.6",
  };
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(responders[4]->Requests.empty());
  EXPECT_TRUE(responders[5]->Requests.empty());
}
