// "Discover --list" from end to end inside a private network namespace: a real Discover
// process sweeps a "Scan Range" of loopback addresses and lists exactly the devices
// that answer inside the range.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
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

}  // namespace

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
      {"127.0.0.11", "00-11", "Hall", "KM"},
      {"127.0.0.12", "00-12", "Tank, north", "TM"},
      {"127.0.0.13", "00-11", "Hall again", "KM"},   // same Mac: merged with .11
      {"127.0.0.15", "00-15", "Relay", "ER"},
      {"127.0.0.9", "00-09", "Outside", "KM"},       // below the range
      {"127.0.0.20", "00-20", "End mark", "KM"},     // the end mark is not probed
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
  EXPECT_EQ(lines[0], "Type,Name,Serial No,IP Address,Remote IP Address,Command Port,Http Port,UDP Port,"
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
