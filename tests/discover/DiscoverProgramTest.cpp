// The Discover program as real processes: one copy per user, the error log of a copy
// that cannot bind its port, and the listing mode's output and exit codes. Every copy
// sweeps a "Scan Range" on loopback (no device answers there).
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
#include "toolkit/Version.h"
#include "toolkit/VersionInfo.h"

using namespace discover;

namespace {

constexpr int StartMs = 10000;
constexpr char LoopbackRange[] =
    "[Settings]\nDiscoverMode=Scan Range\nStartIPRange=127.0.0.250\nEndIPRange=127.0.0.252\n";

// A copy of Discover in a folder of its own, so that its settings and error files and
// its single-copy marker belong to this test.
class DiscoverCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(Temp.isValid());
    Exe = Dir.filePath("Discover");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SNT_BIN_DIR "/Discover"), Exe)) << "build the Discover target first";
    WriteSettings(LoopbackRange);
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
  bool WaitForMarker() {
    return QTest::qWaitFor([&] { return QFile::exists(Marker()); }, StartMs);
  }
  // The window takes the port a moment after the marker; the kernel's socket table tells
  // when, without binding a socket that could take it first.
  bool WaitForPortHeld() const {
    const QByteArray local = ":" + QByteArray::number(Port, 16).toUpper().rightJustified(4, '0') + " ";
    return QTest::qWaitFor(
        [&] {
          QFile table("/proc/net/udp");
          return table.open(QIODevice::ReadOnly) && table.readAll().contains(local);
        },
        StartMs);
  }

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
  auto first = Start({});
  ASSERT_TRUE(WaitForMarker());
  auto second = Start({});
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

// The discovery port belongs to one program: a listing beside a running window says
// so and ends with 2, instead of taking the window's replies.
TEST_F(DiscoverCopy, ListingBesideAWindowCopyFindsThePortInUse) {
  auto window = Start({});
  ASSERT_TRUE(WaitForMarker());
  ASSERT_TRUE(WaitForPortHeld());
  auto listing = Start({"--list", "--seconds", "0"});
  ASSERT_TRUE(listing->waitForFinished(StartMs));
  EXPECT_EQ(listing->exitCode(), 2);
  EXPECT_TRUE(listing->readAllStandardOutput().isEmpty());
  EXPECT_EQ(listing->readAllStandardError(),
            QString("Discover: UDP port %1 is in use by another program. Close that program (or the other copy of "
                    "Discover), or choose another port with IPPort in the settings or /P on the command line.\n")
                .arg(Port)
                .toLatin1());
  EXPECT_FALSE(window->readAllStandardError().contains("Raise requested"));
}

TEST_F(DiscoverCopy, ListingExitCodes) {
  {
    auto bad = Start({"--list", "--seconds", "soon"});
    ASSERT_TRUE(bad->waitForFinished(StartMs));
    EXPECT_EQ(bad->exitCode(), 1);
    EXPECT_TRUE(bad->readAllStandardError().contains("--seconds"));
  }
  {
    auto header = Start({"--list", "--seconds", "0"});
    ASSERT_TRUE(header->waitForFinished(StartMs));
    EXPECT_EQ(header->exitCode(), 0);
    EXPECT_EQ(header->readAllStandardOutput(),
              "Type,Name,Serial No,IP Address,Remote IP Address,Command Port,Http Port,UDP Port,"
              "Remote UDP Port,Number of Sensors,Repeater,Version\n");
    EXPECT_EQ(header->readAllStandardError(), "");
    auto json = Start({"--list", "--json", "--seconds", "0"});
    ASSERT_TRUE(json->waitForFinished(StartMs));
    EXPECT_EQ(json->exitCode(), 0);
    EXPECT_EQ(json->readAllStandardOutput(), "");  // no device: no line
  }
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::DontShareAddress));
  auto blocked = Start({"--list", "--seconds", "1"});
  ASSERT_TRUE(blocked->waitForFinished(StartMs));
  EXPECT_EQ(blocked->exitCode(), 2);
  EXPECT_TRUE(blocked->readAllStandardOutput().isEmpty());
  EXPECT_TRUE(blocked->readAllStandardError().contains(QByteArray::number(Port)));
}

// --help, --version and a bad option are answered on the terminal: no display needed, no
// window, no second-copy marker, no request sent, no error file.
TEST_F(DiscoverCopy, AnswersWithoutADisplayOrTheNetwork) {
  QUdpSocket listener;  // where the loopback sweep's requests would arrive
  ASSERT_TRUE(listener.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
  const struct {
    QStringList args;
    int code;
    QByteArray out;  // the start of standard output
    QByteArray err;
  } cases[] = {
      {{"--help"}, 0, "Usage: Discover [/S | /M] [/Pport]\n", ""},
      {{"/S", "--list", "--help"}, 0, "Usage: Discover ", ""},
      {{"--version"}, 0, "Discover " SNT_VERSION "\n", ""},
      {{"--bogus"}, 1, "", "Discover: Unknown option --bogus.\nTry 'Discover --help' for the options.\n"},
      {{"--list", "--json=yes"}, 1, "", "Discover: --json takes no value.\nTry 'Discover --help' for the options.\n"},
  };
  for (const auto& c : cases) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("TMPDIR", Temp.path());
    p.setProcessEnvironment(env);
    p.start(Exe, c.args + QStringList{QString("/P%1").arg(Port)});
    ASSERT_TRUE(p.waitForFinished(StartMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().startsWith(c.out)) << c.args.join(' ').toStdString();
    EXPECT_EQ(p.readAllStandardError(), c.err);
  }
  QTest::qWait(200);
  EXPECT_FALSE(listener.hasPendingDatagrams());
  EXPECT_FALSE(QFile::exists(Marker()));
  EXPECT_FALSE(QFile::exists(Dir.filePath("Discover.err")));
}

// Settings that keep discovery from running end a listing with 2 and the reason; a
// settings file that is refused is said on standard error, and the defaults run.
TEST_F(DiscoverCopy, ListingSaysWhatIsWrongWithTheSettings) {
  struct Case {
    QByteArray settings;
    int exitCode;
    QByteArray error;
  } cases[] = {
      {"[Settings]\nDiscoverMode=Scan-Range\n", 2, "Discover: DiscoverMode=Scan-Range in "},
      {"[Settings]\nDiscoverMode=Scan Range\nStartIPRange=127.0.0.5\nEndIPRange=127.0.0.5\n", 2,
       "Discover: Scan Range has no addresses to probe"},
      {"[Settings]\nDiscoverMode=Scan List\n[Scan List]\n1=127.0.0.250\n2=nowhere\n", 0,
       "Discover: [Scan List] 2=nowhere skipped"},
      {QByteArray(2 * 1024 * 1024, ';'), 0, "Discover: Unable to read " + Dir.filePath("Discover.INI").toLatin1()},
  };
  for (const Case& c : cases) {
    WriteSettings(c.settings);
    auto run = Start({"--list", "--seconds", "0"});
    ASSERT_TRUE(run->waitForFinished(StartMs));
    EXPECT_EQ(run->exitCode(), c.exitCode) << c.error.toStdString();
    EXPECT_TRUE(run->readAllStandardError().startsWith(c.error)) << c.error.toStdString();
  }
}

// A sweep that cannot send (IPPort=65536 is port 0) ends a listing with 2 and the
// reason, and writes the failure to the log once with a count, not once per probe.
TEST_F(DiscoverCopy, ListingThatCouldSendNothing) {
  WriteSettings(
      "[Settings]\nDiscoverMode=Scan Range\nStartIPRange=127.0.0.200\nEndIPRange=127.0.0.240\n"
      "IPPort=65536\n");
  auto p = std::make_unique<QProcess>();
  p->start(Exe, {"--list", "--seconds", "1"});
  ASSERT_TRUE(p->waitForFinished(StartMs));
  EXPECT_EQ(p->exitCode(), 2);
  EXPECT_TRUE(p->readAllStandardOutput().isEmpty());
  // The last failure: where the sweep had come to when the run ended.
  const QString error = QString::fromLatin1(p->readAllStandardError());
  EXPECT_TRUE(QRegularExpression("^Discover: no discovery request could be sent during the run: Cannot send a "
                                 "discovery request to 127\\.0\\.0\\.2\\d\\d:0: ports run from 1 to 65535\\. Check "
                                 "IPPort in the settings\\.\n$")
                  .match(error)
                  .hasMatch())
      << error.toStdString();
  // The first failure, then at the end of the run the count of the others.
  const QStringList lines = ErrorLog().split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << ErrorLog().toStdString();
  EXPECT_TRUE(
      lines[0].endsWith("Error Class: EUDPError,  Error Message: Cannot send a discovery request to "
                        "127.0.0.200:0: ports run from 1 to 65535. Check IPPort in the settings."));
  EXPECT_TRUE(QRegularExpression("Error Message: Cannot send a discovery request to 127\\.0\\.0\\.2\\d\\d:0: ports run "
                                 "from 1 to 65535\\. Check IPPort in the settings\\. \\(\\d+ failures like it since ")
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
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
