// The Discover program as real processes: one copy per user, the error log of a copy
// that cannot bind its port, and the listing mode's exit codes. Every copy runs in
// "Scan Subnet" mode without a range, which sends nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "DiscoveryFixtures.h"
#include "discover/SingleInstance.h"
#include "toolkit/VersionInfo.h"

using namespace discover;

namespace {

constexpr int StartMs = 10000;

// A copy of Discover in a folder of its own, so that its settings and error files and
// its single-copy marker belong to this test.
class DiscoverCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(Temp.isValid());
    Exe = Dir.filePath("Discover");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SNT_BIN_DIR "/Discover"), Exe)) << "build the Discover target first";
    WriteSettings("[Settings]\nDiscoverMode=Scan Subnet\n");
  }

  void WriteSettings(const QByteArray& text) {
    QFile f(Dir.filePath("Discover.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  std::unique_ptr<QProcess> Start(QStringList args) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", Temp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "discover.app.debug=true");
    p->setProcessEnvironment(env);
    args << QString("/P%1").arg(Port);
    p->start(Exe, args);
    EXPECT_TRUE(p->waitForStarted(StartMs));
    return p;
  }

  QString Marker() const { return QDir(Temp.path()).filePath(SingleInstanceName("Discover")); }
  bool WaitForMarker() { return QTest::qWaitFor([&] { return QFile::exists(Marker()); }, StartMs); }

  static bool WaitForOutput(QProcess& p, QByteArray& seen, const QByteArray& text) {
    return QTest::qWaitFor(
        [&] {
          seen += p.readAllStandardError();
          return seen.contains(text);
        },
        StartMs);
  }

  QString ErrorLog() const {
    QFile f(Dir.filePath("Discover.err"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }

  QTemporaryDir Dir;
  QTemporaryDir Temp;
  QString Exe;
  const quint16 Port = FreeUdpPort();
};

}  // namespace

TEST_F(DiscoverCopy, SecondCopyRaisesTheFirstAndEnds) {
  auto first = Start({"/S"});
  ASSERT_TRUE(WaitForMarker());
  auto second = Start({"/S"});
  ASSERT_TRUE(second->waitForFinished(StartMs));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(second->readAllStandardError().contains("Another copy is running"));
  QByteArray seen;
  EXPECT_TRUE(WaitForOutput(*first, seen, "Raise requested by another copy"));
  EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(DiscoverCopy, MarkerOfACrashedCopyDoesNotBlock) {
  auto crashed = Start({});
  ASSERT_TRUE(WaitForMarker());
  crashed->kill();
  ASSERT_TRUE(crashed->waitForFinished(StartMs));
  ASSERT_TRUE(QFile::exists(Marker()));  // left behind

  auto next = Start({});
  EXPECT_FALSE(next->waitForFinished(1500)) << next->readAllStandardError().toStdString();
  auto third = Start({});
  ASSERT_TRUE(third->waitForFinished(StartMs));
  EXPECT_EQ(third->exitCode(), 0);
  QByteArray seen;
  EXPECT_TRUE(WaitForOutput(*next, seen, "Raise requested by another copy"));
}

TEST_F(DiscoverCopy, StartErrorIsLoggedAndTheWindowStays) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::DontShareAddress));
  {
    QFile old(Dir.filePath("Discover.err"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("01/01/26, 00:00:00:000,  Error Class: Exception,  Error Message: earlier\r\n");
  }
  auto copy = Start({});
  ASSERT_TRUE(QTest::qWaitFor([&] { return ErrorLog().count("\r\n") == 2; }, StartMs));
  EXPECT_EQ(copy->state(), QProcess::Running);
  const QStringList lines = ErrorLog().split("\r\n");
  EXPECT_TRUE(lines[0].endsWith("Error Message: earlier"));
  const QRegularExpression format(
      R"(^\d\d/\d\d/\d\d, \d\d:\d\d:\d\d:\d\d\d,  Error Class: EUDPError,  Error Message: .*port \d+.*$)");
  EXPECT_TRUE(format.match(lines[1]).hasMatch()) << lines[1].toStdString();
}

TEST_F(DiscoverCopy, ListingRunsBesideAWindowCopyAndPrintsTheHeader) {
  auto window = Start({});
  ASSERT_TRUE(WaitForMarker());
  auto listing = Start({"--list", "--seconds", "0"});
  ASSERT_TRUE(listing->waitForFinished(StartMs));
  EXPECT_EQ(listing->exitCode(), 0);
  EXPECT_EQ(listing->readAllStandardOutput(),
            "Type,Name,Serial No,IP Address,Remote IP Address,Command Port,Http Port,UDP Port,"
            "Remote UDP Port,Number of Sensors,Repeater,Version\n");
  EXPECT_FALSE(window->readAllStandardError().contains("Raise requested"));
}

TEST_F(DiscoverCopy, ListingExitCodes) {
  {
    auto bad = Start({"--list", "--seconds", "soon"});
    ASSERT_TRUE(bad->waitForFinished(StartMs));
    EXPECT_EQ(bad->exitCode(), 1);
    EXPECT_TRUE(bad->readAllStandardError().contains("--seconds"));
  }
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::DontShareAddress));
  auto blocked = Start({"--list", "--seconds", "1"});
  ASSERT_TRUE(blocked->waitForFinished(StartMs));
  EXPECT_EQ(blocked->exitCode(), 2);
  EXPECT_TRUE(blocked->readAllStandardOutput().isEmpty());
  EXPECT_TRUE(blocked->readAllStandardError().contains(QByteArray::number(Port)));
}

TEST(SingleInstance, RestoreAndRaiseShowsAMinimisedWindow) {
  QWidget window;
  window.showMinimized();
  ASSERT_TRUE(window.isMinimized());
  RestoreAndRaise(&window);
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());
}

TEST(SingleInstance, MarkerNameIsTitleDigitsAndUser) {
  EXPECT_EQ(SingleInstanceName("Discover"), QString("Discover12345-%1").arg(::getuid()));
  EXPECT_EQ(SingleInstanceName(""), QString("12345-%1").arg(::getuid()));
}

// The program file carries its version items, the version being the project's.
TEST(DiscoverProgram, VersionItems) {
  const std::string exe = SNT_BIN_DIR "/Discover";
  std::vector<std::string> values;
  for (int item = 0; item < toolkit::VersionItemCount; ++item) values.push_back(toolkit::GetVersionItem(item, exe));
  EXPECT_EQ(values, (std::vector<std::string>{"Sensor Net", "Sensor network device finder", SNT_VERSION, "Discover",
                                              "Sensor Net", "", "Discover", "Discover", SNT_VERSION, "", ""}));
}
