// Faults of the field met by the real Traffic program: receivers that misbehave, log
// folders that are full or read-only, an error file that cannot be written and settings
// files of any shape. Each fault must be told where the user looks (stderr of a headless
// run; the log pane, file status or error box of the window, followed through the
// "traffic.window" logging category), nothing recorded before may be lost, and the
// program keeps running. Receivers listen on 127.0.0.1 only; full and read-only file
// systems exist only in the test's private mount namespace.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "PrivateMounts.h"
#include "SealedPacket.h"
#include "traffic/core/CommandLine.h"

using namespace traffic;
namespace fs = std::filesystem;

namespace {

constexpr int WaitMs = 15000;
constexpr int Sensors = 100;  // a log block of 100 rows needs more than a page of its own

// A packet line of sensor serial (layout 0) with the checked CRC, then a suffix.
std::string Line(uint32_t serial, const std::string& suffix = "") {
  uint8_t p[14] = {0x10, static_cast<uint8_t>(serial), static_cast<uint8_t>(serial >> 8),
                   static_cast<uint8_t>(serial >> 16), static_cast<uint8_t>(serial >> 24)};
  return SealedPacketHex(p, true) + suffix;
}

// A sensor's serial number as the log and summary rows quote it.
QByteArray Quoted(uint32_t serial) {
  return "\"" + QByteArray::number(serial, 16).rightJustified(16, '0').toUpper() + "\"";
}

QByteArray Lines(uint32_t first, uint32_t last) {
  QByteArray bytes;
  for (uint32_t s = first; s <= last; ++s) bytes += QByteArray::fromStdString(Line(s) + "\r");
  return bytes;
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of a log file whole: CR LF ended, ten fields, the header first.
void ExpectWholeLogRows(const QByteArray& log) {
  ASSERT_TRUE(log.startsWith("\"Time\",")) << log.left(200).toStdString();
  ASSERT_TRUE(log.endsWith("\r\n"));
  const QList<QByteArray> rows = log.chopped(1).split('\n');
  for (const QByteArray& row : rows) {
    EXPECT_TRUE(row.endsWith('\r')) << row.toStdString();
    EXPECT_EQ(row.count(','), 9) << row.toStdString();
  }
}

// A receiver on 127.0.0.1; its first client is the link of the monitor under test.
class Receiver {
 public:
  Receiver() { server_.listen(QHostAddress::LocalHost, 0); }
  quint16 Port() const { return server_.serverPort(); }
  QString Address() const { return "-A127.0.0.1:" + QString::number(Port()); }
  bool Accept() {
    if (!QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, WaitMs)) return false;
    client_ = server_.nextPendingConnection();
    return true;
  }
  QTcpSocket& Client() { return *client_; }
  void Send(const QByteArray& bytes) {
    client_->write(bytes);
    while (client_->bytesToWrite() > 0 && client_->waitForBytesWritten(WaitMs)) {
    }
  }
  // Ends the connection with a reset instead of an orderly close.
  void Reset() {
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(client_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    client_->close();
  }
  QTcpServer& Server() { return server_; }

 private:
  QTcpServer server_;
  QTcpSocket* client_ = nullptr;
};

// One run of the real program, its output collected as it comes.
class Program {
 public:
  ~Program() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }
  void Start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.start(program, args);
    ASSERT_TRUE(process_.waitForStarted(WaitMs));
  }
  bool Running() const { return process_.state() == QProcess::Running; }
  const QByteArray& Err() {
    err_ += process_.readAllStandardError();
    return err_;
  }
  const QByteArray& Out() {
    out_ += process_.readAllStandardOutput();
    return out_;
  }
  bool WaitSays(const QByteArray& text, int times = 1, int limitMs = WaitMs) {
    return QTest::qWaitFor([&] { return Err().count(text) >= times; }, limitMs);
  }
  void Signal(int number) const { ::kill(static_cast<pid_t>(process_.processId()), number); }
  // The exit code, or -1 when it crashed or hung.
  int Finish() {
    if (!process_.waitForFinished(WaitMs)) return -1;
    Err();
    Out();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

 private:
  QProcess process_;
  QByteArray err_, out_;
};

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    WriteFile("site.ini", "[Settings]\r\nLogRateSec=1\r\n");
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("QT_QPA_PLATFORM", "offscreen");
    env_.insert("QT_LOGGING_RULES", "traffic.window.debug=true");
    env_.insert("HOME", Path("home"));
    env_.insert("XDG_CONFIG_HOME", Path("home/config"));
    env_.insert("XDG_DATA_HOME", Path("home/data"));
  }
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) privatemounts::Unmount(*it);
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  std::string StdPath(const QString& name) const { return Path(name).toStdString(); }
  void WriteFile(const QString& name, const QByteArray& bytes) const {
    fs::create_directories(fs::path(StdPath(name)).parent_path());
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Skips the test where no private mount namespace can be made.
  bool EnterPrivateMounts() {
    const std::string why = privatemounts::Enter();
    if (why.empty()) return true;
    std::printf("SKIPPED: %s\n", why.c_str());
    return false;
  }
  void MountTmpfs(const QString& name, std::size_t bytes) {
    fs::create_directories(StdPath(name));
    ASSERT_EQ(privatemounts::MountTmpfs(StdPath(name), bytes), "");
    mounts_.push_back(StdPath(name));
  }
  void MakeReadOnly(const QString& name) {
    fs::create_directories(StdPath(name));
    ASSERT_EQ(privatemounts::MakeReadOnly(StdPath(name)), "");
    mounts_.push_back(StdPath(name));
  }

  // The headless monitor with the site's settings, a log folder, a capture and a summary.
  void StartHeadless(Program& program, QStringList args, const QString& logDir = "logs") {
    args << "--ini" << Path("site.ini") << "--log-dir" << Path(logDir) << "--record" << Path("site.cap") << "--summary"
         << Path("sum.csv");
    args.prepend("--headless");
    program.Start(SNT_BIN_DIR "/Traffic", args, env_);
  }
  // The window program from a folder of its own, where its settings, log and error files
  // are (a hard link when the folder is on the build's file system, else a copy).
  QString InstallWindowProgram(const QString& folder) {
    fs::create_directories(StdPath(folder));
    const QString exe = Path(folder + "/Traffic");
    std::error_code ec;
    fs::create_hard_link(SNT_BIN_DIR "/Traffic", exe.toStdString(), ec);
    if (ec) fs::copy_file(SNT_BIN_DIR "/Traffic", exe.toStdString(), ec);
    EXPECT_FALSE(ec) << ec.message();
    return exe;
  }

  QTemporaryDir dir_{QStringLiteral(SNT_BIN_DIR "/faults-XXXXXX")};
  QProcessEnvironment env_;
  std::vector<std::string> mounts_;
};

// ---- receivers that misbehave ----

// Each bad receiver sits beside a good one: the good one's readings before and after the
// fault are all kept (capture, log, summary), the bad one's fault is said on stderr or in
// the summary, and the run goes on until it is stopped.
TEST_F(FaultInjection, AMisbehavingReceiverIsToldAndTheOtherLinksReadingsAreKept) {
  QRandomGenerator random(18);
  QByteArray noise(2 * 1024 * 1024, '\0');
  for (char& b : noise) b = static_cast<char>(random.bounded(256));
  struct Case {
    const char* name;
    std::function<void(Receiver&)> fault;
    QByteArray says;     // on stderr while the run goes on
    QByteArray summary;  // in the summary line at the end
    std::function<void(const QByteArray& summaryFile)> check;
  };
  const Case cases[] = {
      {"random bytes", [&](Receiver& r) { r.Send(noise + "\r"); }, "", " malformed, ", nullptr},
      {"no CR", [&](Receiver& r) { r.Send(QByteArray(1024 * 1024, 'A') + QByteArray::fromStdString(Line(999))); },
       "bytes came without a carriage return and were dropped. Check that the receiver ends its lines with CR.",
       "100 lines, 100 readings", nullptr},
      {"NULs",
       [&](Receiver& r) {
         r.Send(QByteArray(5000, '\0') + "\r" + QByteArray::fromStdString(Line(999, ",7,Ha")) + QByteArray(1, '\0') +
                "ll,Ta" + QByteArray(1, '\0') + "nk\r");
       },
       "", "102 lines, 101 readings, 1 rejected (1 malformed",
       [](const QByteArray& summary) { EXPECT_TRUE(summary.contains(Quoted(999) + ",\"Ta?nk\"")); }},
      {"stops mid-line",
       [&](Receiver& r) {
         r.Send(QByteArray::fromStdString(Line(999)).left(20));
         r.Client().disconnectFromHost();
       },
       ": link lost: The receiver closed the connection", "100 lines, 100 readings", nullptr},
      {"resets after connecting", [&](Receiver& r) { r.Reset(); }, ": link lost: Connection reset by peer",
       "100 lines, 100 readings", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(StdPath("logs"));
    fs::remove(StdPath("site.cap"));
    Receiver good, bad;
    Program traffic;
    StartHeadless(traffic, {good.Address(), bad.Address()});
    ASSERT_TRUE(good.Accept() && bad.Accept());
    ASSERT_TRUE(traffic.WaitSays(": open", 2)) << traffic.Err().toStdString();
    good.Send(Lines(1, Sensors / 2));
    c.fault(bad);
    good.Send(Lines(Sensors / 2 + 1, Sensors));
    if (!c.says.isEmpty()) {
      EXPECT_TRUE(traffic.WaitSays(c.says)) << traffic.Err().toStdString();
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return FileBytes(Path("logs/Traffic_01.LOG")).contains(Quoted(Sensors)); }, WaitMs));
    EXPECT_TRUE(traffic.Running());

    traffic.Signal(SIGTERM);
    ASSERT_EQ(traffic.Finish(), ExitDone) << traffic.Err().toStdString();
    EXPECT_TRUE(traffic.Out().contains(c.summary)) << traffic.Out().toStdString();
    const QByteArray capture = FileBytes(Path("site.cap"));
    for (uint32_t s = 1; s <= Sensors; ++s) EXPECT_TRUE(capture.contains(QByteArray::fromStdString(Line(s))));
    ExpectWholeLogRows(FileBytes(Path("logs/Traffic_01.LOG")));
    if (c.check) c.check(FileBytes(Path("sum.csv")));
  }
}

// A receiver that takes the connection and closes it at once, a thousand times over (a
// port forwarder whose far side is down): every loss is told, folded into one pane line,
// and the window goes on with its good link.
TEST_F(FaultInjection, AThousandConnectionsClosedAtOnceAreToldAndTheWindowGoesOn) {
  constexpr int Tries = 1000;
  Receiver good, closer;
  int closed = 0;
  QObject::connect(&closer.Server(), &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = closer.Server().nextPendingConnection()) {
      s->close();
      s->deleteLater();
      ++closed;
    }
  });
  const QString exe = InstallWindowProgram("prog");
  WriteFile("prog/Traffic.INI", "[Settings]\r\nLogRateSec=1\r\n");
  QStringList args{good.Address()};
  for (int i = 0; i < Tries; ++i) args << closer.Address();
  Program traffic;
  traffic.Start(exe, args, env_);
  ASSERT_TRUE(good.Accept());
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed == Tries; }, 4 * WaitMs)) << closed;
  // The last port given is taken for the local relay's.
  const QByteArray lost = "log pane: Local (127.0.0.1|" + QByteArray::number(closer.Port()) + ") lost: ";
  // A loaded machine (sanitizers, parallel tests) may take a while over a thousand links.
  ASSERT_TRUE(traffic.WaitSays(lost, Tries, 4 * WaitMs)) << traffic.Err().count(lost);
  good.Send(Lines(1, Sensors));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return FileBytes(Path("prog/Traffic_01.LOG")).contains(Quoted(Sensors)); }, WaitMs));
  EXPECT_TRUE(traffic.Running());
  ExpectWholeLogRows(FileBytes(Path("prog/Traffic_01.LOG")));
}

// ---- files that cannot be written ----

// The headless monitor's log folder fills up: the failure is said once, the rows
// written before stay whole, the capture goes on, and once there is room again the log
// goes on too.
TEST_F(FaultInjection, AFullLogFolderIsToldOnceAndTheRowsBeforeAreKept) {
  if (!EnterPrivateMounts()) GTEST_SKIP();
  MountTmpfs("full", 256 * 1024);
  Receiver receiver;
  Program traffic;
  StartHeadless(traffic, {receiver.Address()}, "full/logs");
  ASSERT_TRUE(receiver.Accept());
  receiver.Send(Lines(1, Sensors));
  const QString log = Path("full/logs/Traffic_01.LOG");
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileBytes(log).count(Quoted(Sensors)) >= 2; }, WaitMs));
  const std::string filler = privatemounts::Fill(StdPath("full"));
  const QByteArray before = FileBytes(log);
  ASSERT_TRUE(traffic.WaitSays(": No space left on device. The log block is lost; the next log tick tries again."))
      << traffic.Err().toStdString();
  receiver.Send(Lines(Sensors + 1, Sensors + 5));
  QTest::qWait(2500);  // two more ticks that fail
  EXPECT_EQ(traffic.Err().count("No space left on device"), 1);
  const QByteArray during = FileBytes(log);
  EXPECT_TRUE(during.startsWith(before));
  ExpectWholeLogRows(during);

  fs::remove(filler);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileBytes(log).contains(Quoted(Sensors + 5)); }, WaitMs));
  EXPECT_TRUE(traffic.Running());
  traffic.Signal(SIGTERM);
  ASSERT_EQ(traffic.Finish(), ExitDone) << traffic.Err().toStdString();
  ExpectWholeLogRows(FileBytes(log));
  EXPECT_EQ(FileBytes(Path("site.cap")).count("\n20"), Sensors + 5);
}

// The window of an installed program (its folder read-only) keeps its files in the
// user's folders; there the log fills up: the pane and the file status say so once, the
// rows before stay whole, and the log goes on once there is room.
TEST_F(FaultInjection, TheWindowTellsAFullLogFolderInThePaneAndTheStatus) {
  if (!EnterPrivateMounts()) GTEST_SKIP();
  const QString exe = InstallWindowProgram("prog");
  WriteFile("home/config/Traffic/Traffic.INI", "[Settings]\r\nLogRateSec=1\r\n");
  MakeReadOnly("prog");
  MountTmpfs("home/data", 256 * 1024);
  Receiver receiver;
  Program traffic;
  traffic.Start(exe, {receiver.Address()}, env_);
  ASSERT_TRUE(receiver.Accept());
  EXPECT_TRUE(traffic.WaitSays("log pane: Traffic's folder cannot be written: settings are kept in " +
                               Path("home/config/Traffic").toLocal8Bit()));
  receiver.Send(Lines(1, Sensors));
  const QString log = Path("home/data/Traffic/Traffic_01.LOG");
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileBytes(log).count(Quoted(Sensors)) >= 2; }, WaitMs));
  const std::string filler = privatemounts::Fill(StdPath("home/data"));
  const QByteArray before = FileBytes(log);
  const QByteArray failure = "Unable to write to " + log.toLocal8Bit() +
                             ": No space left on device. The log block is lost; the next log tick tries again.";
  ASSERT_TRUE(traffic.WaitSays("file status: " + failure)) << traffic.Err().toStdString();
  EXPECT_TRUE(traffic.Err().contains("log pane: " + failure));
  QTest::qWait(2500);
  EXPECT_EQ(traffic.Err().count(failure), 2);  // once in the pane, once in the status
  EXPECT_TRUE(FileBytes(log).startsWith(before));
  ExpectWholeLogRows(FileBytes(log));

  fs::remove(filler);
  receiver.Send(Lines(Sensors + 1, Sensors + 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FileBytes(log).contains(Quoted(Sensors + 1)); }, WaitMs));
  EXPECT_TRUE(traffic.Running());
  ExpectWholeLogRows(FileBytes(log));
}

// A read-only log folder: the headless run says why each block is lost, once; the
// window of a program whose own and user folders are both read-only says it in the pane
// and the status, and both go on reading.
TEST_F(FaultInjection, AReadOnlyLogFolderIsToldAndTheRunGoesOn) {
  if (!EnterPrivateMounts()) GTEST_SKIP();
  fs::create_directories(StdPath("ro/logs"));
  MakeReadOnly("ro");
  {
    Receiver receiver;
    Program traffic;
    StartHeadless(traffic, {receiver.Address()}, "ro/logs");
    ASSERT_TRUE(receiver.Accept());
    receiver.Send(Lines(1, 3));
    ASSERT_TRUE(traffic.WaitSays("Unable to write to " + Path("ro/logs/Traffic_01.LOG").toLocal8Bit() +
                                 ": Read-only file system. The log block is lost"))
        << traffic.Err().toStdString();
    QTest::qWait(1500);
    EXPECT_EQ(traffic.Err().count("Read-only file system"), 1);
    traffic.Signal(SIGTERM);
    ASSERT_EQ(traffic.Finish(), ExitDone) << traffic.Err().toStdString();
    EXPECT_TRUE(traffic.Out().contains("3 readings"));
  }
  const QString exe = InstallWindowProgram("prog");
  WriteFile("home/config/Traffic/Traffic.INI", "[Settings]\r\nLogRateSec=1\r\n");
  fs::create_directories(StdPath("home/data/Traffic"));
  MakeReadOnly("prog");
  MakeReadOnly("home/data");
  Receiver receiver;
  Program traffic;
  traffic.Start(exe, {receiver.Address()}, env_);
  ASSERT_TRUE(receiver.Accept());
  receiver.Send(Lines(1, 3));
  const QByteArray failure = "Unable to write to " + Path("home/data/Traffic/Traffic_01.LOG").toLocal8Bit() +
                             ": Read-only file system. The log block is lost; the next log tick tries again.";
  ASSERT_TRUE(traffic.WaitSays("file status: " + failure)) << traffic.Err().toStdString();
  EXPECT_TRUE(traffic.Err().contains("log pane: " + failure));
  EXPECT_TRUE(traffic.Running());
}

// Traffic.err cannot be written (a folder in its place): the error box of a reset link
// says that the error could not be written there, and the window goes on.
TEST_F(FaultInjection, AnUnwritableErrorFileIsSaidInTheErrorBox) {
  const QString exe = InstallWindowProgram("prog");
  fs::create_directories(StdPath("prog/Traffic.err"));
  Receiver receiver, other;
  Program traffic;
  traffic.Start(exe, {receiver.Address(), other.Address()}, env_);
  ASSERT_TRUE(receiver.Accept() && other.Accept());
  QTest::qWait(500);  // both links up
  receiver.Reset();
  ASSERT_TRUE(traffic.WaitSays("error box: TCP/IP: 127.0.0.1|" + QByteArray::number(receiver.Port()) +
                               " lost: Connection reset by peer  (ESocketError) The error could not be written to " +
                               Path("prog/Traffic.err").toLocal8Bit() + "."))
      << traffic.Err().toStdString();
  other.Send(Lines(1, 1));
  QTest::qWait(300);
  EXPECT_TRUE(traffic.Running());
  EXPECT_TRUE(fs::is_directory(StdPath("prog/Traffic.err")));
}

// ---- settings files of any shape ----

// A binary file, a 2 MiB file, 100 000 keys and a folder in the settings file's place:
// the window and the headless monitor start, say what they could not read, run on their
// defaults (no log timer) and leave the file as it is; a folder named with --ini is a
// headless run that cannot start.
TEST_F(FaultInjection, SettingsFilesOfAnyShapeAreToldAndLeftAsTheyAre) {
  QRandomGenerator random(21);
  QByteArray binary(256 * 1024, '\0');
  for (char& b : binary) b = static_cast<char>(random.bounded(256));
  binary.replace('\n', '\0').replace('\r', '\0');  // one line, longer than any settings line may be
  QByteArray manyKeys = "[Settings]\r\n";
  for (int i = 0; i < 100000; ++i) manyKeys += "k" + QByteArray::number(i) + "=\n";  // below the size limit
  manyKeys += "LogRateSec=1\r\n";
  const QString exe = InstallWindowProgram("prog");
  const QString ini = Path("prog/Traffic.INI");
  struct Case {
    const char* name;
    std::function<void()> make;
    QByteArray says;  // "" when the file reads
  } cases[] = {
      {"binary", [&] { WriteFile("prog/Traffic.INI", binary); },
       "Unable to read 1 line of " + ini.toLocal8Bit() + ": longer than 65536 bytes."},
      {"2 MiB", [&] { WriteFile("prog/Traffic.INI", QByteArray(2 * 1024 * 1024, '\n')); },
       "Unable to read " + ini.toLocal8Bit() + ": 2097152 bytes, more than the 1048576 a settings file may hold."},
      {"100 000 keys", [&] { WriteFile("prog/Traffic.INI", manyKeys); }, ""},
      {"a folder", [&] { fs::create_directories(ini.toStdString()); },
       "Unable to read " + ini.toLocal8Bit() + ": a directory, not a file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(ini.toStdString());
    fs::remove_all(StdPath("logs"));
    c.make();
    const QByteArray before = FileBytes(ini);
    const bool reads = c.says.isEmpty();
    {
      Receiver receiver;
      Program window;
      window.Start(exe, {receiver.Address()}, env_);
      ASSERT_TRUE(receiver.Accept());
      if (!reads) {
        EXPECT_TRUE(window.WaitSays("log pane: " + c.says)) << window.Err().toStdString();
      }
      receiver.Send(Lines(1, 3));
      QTest::qWait(1500);
      EXPECT_TRUE(window.Running());
      EXPECT_EQ(fs::exists(StdPath("prog/Traffic_01.LOG")), reads);  // LogRateSec=1 was read
      fs::remove(StdPath("prog/Traffic_01.LOG"));
    }
    Receiver receiver;
    Program headless;
    headless.Start(SNT_BIN_DIR "/Traffic", {"--headless", receiver.Address(), "--ini", ini, "--log-dir", Path("logs")},
                   env_);
    if (fs::is_directory(ini.toStdString())) {  // named on purpose: a run that must not start
      EXPECT_EQ(headless.Finish(), ExitCannotStart);
      EXPECT_TRUE(headless.Err().contains("is no regular file")) << headless.Err().toStdString();
      continue;
    }
    ASSERT_TRUE(receiver.Accept());
    receiver.Send(Lines(1, 3));
    if (!reads) {
      EXPECT_TRUE(headless.WaitSays(c.says)) << headless.Err().toStdString();
    }
    QTest::qWait(reads ? 1500 : 300);
    EXPECT_TRUE(headless.Running());
    headless.Signal(SIGTERM);
    ASSERT_EQ(headless.Finish(), ExitDone) << headless.Err().toStdString();
    EXPECT_TRUE(headless.Out().contains("3 readings"));
    EXPECT_EQ(fs::exists(StdPath("logs/Traffic_01.LOG")), reads);
    EXPECT_EQ(FileBytes(ini), before);
  }
}

}  // namespace
