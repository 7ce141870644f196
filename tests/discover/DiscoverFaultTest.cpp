// Faults of the field met by the real Discover program: devices whose replies carry
// shell syntax, replies far above any real size and a flood of replies, and settings
// files of any shape. The listing must show what it should, say what it could not read,
// and end on time; the window must say it in its error log and keep running. Every copy
// sweeps a "Scan Range" of loopback addresses, where the devices (DeviceSim processes
// or sockets of the test) answer. (A discovery port already taken is met in
// DiscoverProgramTest.)
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <filesystem>
#include <functional>
#include <memory>

#include "DiscoveryFixtures.h"
#include "sim/DeviceReply.h"

namespace {

constexpr int WaitMs = 20000;
constexpr char Header[] =
    "Type,Name,Serial No,IP Address,Remote IP Address,Command Port,Http Port,UDP Port,Remote UDP Port,Number of "
    "Sensors,Repeater,Version\n";

// One DeviceSim answering on a loopback address, stopped at the end of the test.
class Sim {
 public:
  Sim(const QString& address, quint16 port, const QStringList& args) {
    process_.start(SNT_BIN_DIR "/DeviceSim", QStringList{"--address", address, "--port", QString::number(port)} + args);
    started_ = QTest::qWaitFor([&] { return process_.readAllStandardOutput().contains("listening"); }, WaitMs);
  }
  ~Sim() {
    process_.kill();
    process_.waitForFinished();
  }
  bool Started() const { return started_; }

 private:
  QProcess process_;
  bool started_ = false;
};

// A device of the test's own that answers every request with the given datagram.
class Answerer {
 public:
  Answerer(const QString& address, quint16 port, QByteArray reply) : reply_(std::move(reply)) {
    bound_ = socket_.bind(QHostAddress(address), port);
    QObject::connect(&socket_, &QUdpSocket::readyRead, [this, port] {
      while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram request = socket_.receiveDatagram();
        socket_.writeDatagram(reply_, request.senderAddress(), port);
      }
    });
  }
  bool Bound() const { return bound_; }

 private:
  QUdpSocket socket_;
  QByteArray reply_;
  bool bound_ = false;
};

QByteArray Reply(const std::string& mac, const std::string& name) {
  sim::DeviceInfo device;
  device.Mac = mac;
  device.Id = name;
  device.Ip = "192.168.5.1";
  return QByteArray::fromStdString(sim::BuildReply(device));
}

class DiscoverFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    exe_ = dir_.filePath("Discover");
    ASSERT_TRUE(QFile::copy(SNT_BIN_DIR "/Discover", exe_));
    WriteSettings("[Settings]\r\nDiscoverMode=Scan Range\r\nStartIPRange=127.0.0.2\r\nEndIPRange=127.0.0.6\r\n");
  }
  void WriteSettings(const QByteArray& text) const {
    std::filesystem::remove_all(Ini().toStdString());
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QString Ini() const { return dir_.filePath("Discover.INI"); }
  QByteArray ErrorLog() const {
    QFile f(dir_.filePath("Discover.err"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A listing of the given seconds, answered from this event loop; its exit code (-1
  // when it did not end in time), output and errors.
  struct Listing {
    int Code = -1;
    QByteArray Out, Err;
    qint64 Ms = 0;
  };
  Listing List(int seconds) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(exe_, {"--list", "--seconds", QString::number(seconds), QString("/P%1").arg(port_)});
    EXPECT_TRUE(p.waitForStarted());
    const bool ended = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, WaitMs);
    Listing l{.Code = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
              .Out = p.readAllStandardOutput(),
              .Err = p.readAllStandardError(),
              .Ms = clock.elapsed()};
    if (!ended) p.kill();
    p.waitForFinished();
    return l;
  }

  QTemporaryDir dir_;
  QString exe_;
  const quint16 port_ = FreeUdpPort();
};

// A device of the test's own that floods the discovery port with its reply, RepliesPerSecond
// of them every second, while it lives.
class Flooder {
 public:
  static constexpr int RepliesPerSecond = 10000;
  static constexpr int TickMs = 10;

  Flooder(const QString& address, quint16 port, QByteArray reply) : reply_(std::move(reply)) {
    bound_ = socket_.bind(QHostAddress(address), 0);
    timer_.setInterval(TickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this, port] {
      for (int i = 0; i < RepliesPerSecond * TickMs / 1000; ++i)
        socket_.writeDatagram(reply_, QHostAddress::LocalHost, port);
    });
    timer_.start();
  }
  bool Bound() const { return bound_; }

 private:
  QUdpSocket socket_;
  QByteArray reply_;
  QTimer timer_;
  bool bound_ = false;
};

// Replies with shell syntax are listed as the texts they are and run nothing; replies of
// 60 000 bytes neither hold nor stop the listing; a flood of 10 000 replies a second is one device, listed
// beside an honest one. Each listing ends on time.
TEST_F(DiscoverFaults, HostileRepliesAreListedAsTextAndTheListingEndsOnTime) {
  std::filesystem::remove(sim::ShellMarkerFile);
  // A reply text is read up to its first 2047 bytes, as devices hold it: one padded after
  // its document is read, one padded inside is cut, left out and counted on standard error.
  const QByteArray big = Reply("00-04", "Big") + QByteArray(60000, ' ');
  std::string cut = Reply("00-06", "Cut").toStdString();
  cut.insert(cut.size() - std::string("</DISC>").size(), std::string(60000, ' '));
  struct Case {
    const char* name;
    std::function<std::vector<std::shared_ptr<void>>()> devices;
    std::vector<QByteArray> listed;        // parts of the rows, one device each
    std::vector<QByteArray> mayDrop = {};  // rows a full receive buffer may lose
    const char* errors = "^$";             // what standard error must match
  } cases[] = {
      {"shell syntax",
       [&] {
         auto sim = std::make_shared<Sim>("127.0.0.2", port_, QStringList{"--shell-metachar"});
         EXPECT_TRUE(sim->Started());
         return std::vector<std::shared_ptr<void>>{sim};
       },
       {"$(touch /tmp/DeviceSim-x);|"}},
      {"60 000 bytes",
       [&] {
         auto read = std::make_shared<Answerer>("127.0.0.4", port_, big);
         auto ignored = std::make_shared<Answerer>("127.0.0.5", port_, QByteArray::fromStdString(cut));
         EXPECT_TRUE(read->Bound() && ignored->Bound());
         return std::vector<std::shared_ptr<void>>{read, ignored};
       },
       {",Big,00-04,"},
       {},
       R"(^Discover: \d+ repl(y|ies) could not be listed \(wrong header: 0, unreadable text: \d+\)\n$)"},
      {"a flood",
       [&] {
         auto flood = std::make_shared<Flooder>("127.0.0.3", port_, Reply("00-03", "Flood"));
         auto honest = std::make_shared<Answerer>("127.0.0.5", port_, Reply("00-05", "Honest"));
         EXPECT_TRUE(flood->Bound() && honest->Bound());
         return std::vector<std::shared_ptr<void>>{flood, honest};
       },
       // Under a flood the kernel drops datagrams once the socket's buffer is full; the
       // honest reply may be among them in a slow (sanitizer) build.
       {",Flood,00-03,"},
       {",Honest,00-05,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto devices = c.devices();
    const Listing l = List(1);
    ASSERT_EQ(l.Code, 0) << l.Err.toStdString();
    EXPECT_LT(l.Ms, 5000);
    EXPECT_TRUE(QRegularExpression(c.errors).match(QString::fromUtf8(l.Err)).hasMatch()) << l.Err.toStdString();
    ASSERT_TRUE(l.Out.startsWith(Header)) << l.Out.toStdString();
    qsizetype rows = 1 + static_cast<qsizetype>(c.listed.size());
    for (const QByteArray& row : c.mayDrop) rows += l.Out.count(row);
    EXPECT_EQ(l.Out.count('\n'), rows) << l.Out.toStdString();
    for (const QByteArray& row : c.listed) EXPECT_EQ(l.Out.count(row), 1) << l.Out.toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(sim::ShellMarkerFile));
}

// A binary file, 100 000 keys and a folder in the settings file's place: the listing
// says what it could not read on standard error and runs; the window writes it to its
// error log once and keeps running. The file is left as it is.
TEST_F(DiscoverFaults, SettingsFilesOfAnyShapeAreToldAndLeftAsTheyAre) {
  QRandomGenerator random(21);
  QByteArray binary(256 * 1024, '\0');
  for (char& b : binary) b = static_cast<char>(random.bounded(256));
  binary.replace('\n', '\0').replace('\r', '\0');
  QByteArray manyKeys = "[Settings]\r\nDiscoverMode=Scan Range\r\nStartIPRange=127.0.0.2\r\nEndIPRange=127.0.0.4\r\n";
  for (int i = 0; i < 100000; ++i) manyKeys += "k" + QByteArray::number(i) + "=\n";  // below the size limit
  const QByteArray ini = Ini().toLocal8Bit();
  struct Case {
    const char* name;
    std::function<void()> make;
    QByteArray says;  // "" when the file reads
  } cases[] = {
      {"binary", [&] { WriteSettings(binary); }, "Unable to read 1 line of " + ini + ": longer than 65536 bytes."},
      {"100 000 keys", [&] { WriteSettings(manyKeys); }, ""},
      {"a folder",
       [&] {
         std::filesystem::remove_all(Ini().toStdString());
         std::filesystem::create_directories(Ini().toStdString());
       },
       "Unable to read " + ini + ": a directory, not a file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    std::unique_ptr<Answerer> device;
    if (c.says.isEmpty()) device = std::make_unique<Answerer>("127.0.0.2", port_, Reply("00-02", "Hall"));
    const bool isFile = QFileInfo(Ini()).isFile();
    QByteArray before;
    if (isFile) {
      QFile f(Ini());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      before = f.readAll();
    }
    // Where the settings are not read, Discover would broadcast on its defaults: the
    // listing sends nothing then, and the window runs in a network of its own.
    const bool reads = c.says.isEmpty();
    const Listing l = List(reads ? 1 : 0);
    EXPECT_EQ(l.Code, 0) << l.Err.toStdString();
    if (reads) {
      EXPECT_EQ(l.Err, "");
      EXPECT_TRUE(l.Out.contains(",Hall,00-02,")) << l.Out.toStdString();  // the range was read
    } else {
      EXPECT_TRUE(l.Err.contains(c.says)) << l.Err.toStdString();
    }

    QFile::remove(dir_.filePath("Discover.err"));
    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", dir_.path());  // its single-copy marker
    window.setProcessEnvironment(env);
    if (reads) {
      window.start(exe_, {QString("/P%1").arg(port_)});
    } else if (QProcess::execute("unshare", {"-n", "true"}) == 0) {
      window.start("unshare", {"-n", exe_, QString("/P%1").arg(port_)});
    } else {
      continue;  // no private network here: the listing above told it
    }
    ASSERT_TRUE(window.waitForStarted());
    if (!c.says.isEmpty()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return ErrorLog().contains(c.says); }, WaitMs)) << ErrorLog().toStdString();
    }
    QTest::qWait(500);
    EXPECT_EQ(window.state(), QProcess::Running);
    EXPECT_EQ(ErrorLog().count(c.says.isEmpty() ? QByteArray("Error Message") : c.says), c.says.isEmpty() ? 0 : 1);
    window.kill();
    window.waitForFinished();
    if (isFile) {
      QFile f(Ini());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), before);
    }
  }
}

}  // namespace
