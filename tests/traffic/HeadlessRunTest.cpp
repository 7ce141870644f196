// Traffic --headless as a real process: exit codes, stopping on SIGINT and SIGTERM with
// the capture, the log and the summary complete, lost links on stderr, and JSON lines
// that parse and match the readings. Receivers listen on 127.0.0.1 only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fstream>
#include <functional>

#include "SealedPacket.h"
#include "traffic/core/CommandLine.h"

using namespace traffic;

namespace {

// The upper limit for each wait on the child process or on a socket; a wait that reaches it fails
// the check.
constexpr int WaitMs = 15000;

// qWaitFor keeps running the event loop while it polls. Without that, the test's QTcpServer would
// never register the connection from the monitor.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WaitMs); }

// A packet line: type code, serial number (layout 0), the checked CRC, then a suffix.
std::string Line(uint8_t type, uint32_t serial, const std::string& suffix = "", bool validCrc = true) {
  // Byte 0 is the type code and bytes 1–4 hold the serial, low byte first; the other bytes stay
  // zero. For example, 0x10345678 becomes 78 56 34 12. SealedPacketHex adds the CRC, correct or
  // deliberately wrong.
  uint8_t p[14] = {type, static_cast<uint8_t>(serial), static_cast<uint8_t>(serial >> 8),
                   static_cast<uint8_t>(serial >> 16), static_cast<uint8_t>(serial >> 24)};
  return SealedPacketHex(p, validCrc) + suffix;
}

// A file that cannot be opened reads as an empty array, so a missing log simply compares unequal.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // LogRateSec=1 gives one log block per second of capture time, which the replay test counts.
    WriteFile("site.ini", "[Settings]\r\nLogRateSec=1\r\n");
  }
  void TearDown() override {
    // Kills a child still running after a failed assertion so it does not outlive the test.
    if (traffic_.state() != QProcess::NotRunning) {
      traffic_.kill();
      traffic_.waitForFinished();
    }
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  void WriteFile(const QString& name, const std::string& text) const {
    // Binary mode writes the CRLF ends exactly as given.
    std::ofstream(Path(name).toStdString(), std::ios::binary) << text;
  }
  // A capture of the given records ("hh:mm:ss.mmm", line) on 2026-06-14.
  QString WriteCapture(const std::vector<std::pair<std::string, std::string>>& records) const {
    // Each record is date and time, then entry 254, then link name "Local", then the raw line,
    // separated by tabs. The JSON test reads these back as entry 254 and entry name "Local".
    std::string text = "# Traffic capture 1\n";
    for (const auto& [time, line] : records) text += "2026-06-14 " + time + "\t254\tLocal\t" + line + "\n";
    WriteFile("site.cap", text);
    return Path("site.cap");
  }

  void Run(QStringList args) {
    args.prepend("--headless");
    traffic_.start(QString(SNT_BIN_DIR) + "/Traffic", args);
    ASSERT_TRUE(traffic_.waitForStarted());
  }
  // Waits for the end; the exit code, or -1 when it crashed or hung.
  int Finish() {
    if (!traffic_.waitForFinished(WaitMs)) return -1;
    out_ += traffic_.readAllStandardOutput();
    err_ += traffic_.readAllStandardError();
    // A crash also maps to -1, so it can never match ExitDone or ExitCannotStart.
    return traffic_.exitStatus() == QProcess::NormalExit ? traffic_.exitCode() : -1;
  }
  // readAllStandardError drains the pipe, so stderr is collected into err_ and the whole text is
  // searched each time.
  bool ErrSays(const char* text) {
    err_ += traffic_.readAllStandardError();
    return err_.contains(text);
  }
  void Signal(int number) const { ::kill(static_cast<pid_t>(traffic_.processId()), number); }

  QTemporaryDir dir_;
  QProcess traffic_;
  QByteArray out_, err_;
};

TEST_F(HeadlessRunTest, WhatCannotStartEndsWithCodeTwoAndSaysWhy) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString closedPort = QString::number(closed.serverPort());
  // The port was free a moment ago and nothing listens on it now, which gives the "Connection
  // refused" case.
  closed.close();  // nobody listens there now
  // Not a capture file. The check at the end shows that naming it with --replay or --record leaves
  // its bytes unchanged.
  WriteFile("other.txt", "\"Time\",\"Serial No\"\r\n");
  const QString capture = WriteCapture({{"10:00:00.000", Line(0x10, 1)}});
  const struct {
    QStringList args;
    QString says;
  } cases[] = {
      {{}, "no source"},
      {{"--replay", Path("missing.cap")}, "cannot be opened"},
      {{"--replay", Path("other.txt")}, "is not a Traffic capture file"},
      {{"--replay", capture, "--ini", Path("missing.ini")}, "does not exist"},
      {{"--replay", capture, "--ini", Path("")}, "is no regular file"},
      {{"--replay", capture, "--jsn"}, "unknown option --jsn"},
      {{"--replay", capture, "-I"}, "cannot be mixed"},
      {{"--replay", capture, "--record", Path("other.txt")}, "is not a Traffic capture file"},
      {{"-A127.0.0.1:" + closedPort},
       "Unable to connect with Local (127.0.0.1|" + closedPort + "): Connection refused"},
      {{"--serial", Path("no-such-tty")}, "Cannot open serial port 1"},
  };
  // Each case runs a new process with cleared buffers; a run that cannot start must write nothing
  // to stdout.
  for (const auto& c : cases) {
    out_.clear();
    err_.clear();
    Run(c.args);
    EXPECT_EQ(Finish(), ExitCannotStart) << c.says.toStdString();
    EXPECT_TRUE(err_.contains(c.says.toUtf8())) << err_.toStdString();
    EXPECT_TRUE(out_.isEmpty()) << c.says.toStdString();
  }
  EXPECT_EQ(FileBytes(Path("other.txt")), "\"Time\",\"Serial No\"\r\n");
}

TEST_F(HeadlessRunTest, AReplayEndsWithASummaryLineTheLogsAndTheSensorTable) {
  // Four lines: a valid packet, a malformed "ERR 17", one with a bad CRC, and the same serial with
  // a good CRC. That gives 2 readings and 2 rejected.
  const QString capture = WriteCapture({{"10:00:00.000", Line(0x10, 1, ",1,Hall,Tank")},
                                        {"10:00:00.500", "ERR 17"},
                                        {"10:00:03.200", Line(0x10, 2, "", false)},
                                        {"10:00:04.100", Line(0x10, 2)}});
  // logs/new does not exist yet; the log file is expected inside it anyway.
  Run({"--replay", capture, "--ini", Path("site.ini"), "--log-dir", Path("logs/new"), "--summary", Path("sum.csv")});
  ASSERT_EQ(Finish(), ExitDone) << err_.toStdString();
  EXPECT_EQ(out_, "Traffic: 4 lines, 2 readings, 2 rejected (1 malformed, 1 failed the check), 2 sensors\n");
  const QByteArray log = FileBytes(Path("logs/new/Traffic_01.LOG"));
  // The header and blocks at 1, 2, 3 and 4 s, before the second sensor came.
  EXPECT_EQ(log.count("\r\n"), 5);
  EXPECT_TRUE(log.endsWith("06/14/26 10:00:04,\"0000000000000001\",\"Tank\",\"DualCounter\",4,1,0,4.0,0,0\r\n"))
      << log.toStdString();
  const QByteArray summary = FileBytes(Path("sum.csv"));
  EXPECT_TRUE(
      summary.startsWith("Serial Number,Name,Kind,Last Activity,Total Count,Duplicate Count,"
                         "Running Average,Maximum Gap,Minimum Gap\r\n\"0000000000000001\",\"Tank\""));
  // The header plus one row for each of the two sensors gives 3 CRLF ends.
  EXPECT_EQ(summary.count("\r\n"), 3);
}

TEST_F(HeadlessRunTest, JsonLinesParseAndMatchTheReadings) {
  // The name ends in the single byte E9. The check below expects it as é, which is C3 A9 in UTF-8,
  // in the JSON.
  const std::string tank = Line(0x10, 0x10345678, ",3,Lobby,Tank \xE9");
  // Only the first record has the "cc" prefix. The test expects repeater "c" there and null on the
  // repeat.
  const QString capture = WriteCapture({{"10:00:00.000", "cc" + tank},
                                        {"10:00:02.250", tank},  // the same packet again
                                        {"10:01:02.000", Line(0x22, 7)},
                                        {"10:01:03.000", "ERR\\t17"},  // a TAB, escaped
                                        {"10:01:04.000", Line(0x22, 7, "", false)}});
  Run({"--replay", capture, "--ini", Path("site.ini"), "--log-dir", Path("logs"), "--json"});
  ASSERT_EQ(Finish(), ExitDone) << err_.toStdString();
  // trimmed drops the final newline, so splitting gives exactly one entry per JSON object.
  const QList<QByteArray> lines = out_.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 5);
  QList<QJsonObject> objects;
  for (const QByteArray& line : lines) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    objects << doc.object();
  }
  const QJsonObject& first = objects[0];
  EXPECT_EQ(first["type"].toString(), "reading");
  EXPECT_EQ(first["time"].toString(), "2026-06-14T10:00:00.000");
  EXPECT_EQ(first["serial"].toString(), "0000000010345678");
  EXPECT_EQ(first["kind"].toString(), "DualCounter");
  EXPECT_EQ(first["sensor"].toString(), QString::fromUtf8("Tank \xC3\xA9"));
  EXPECT_EQ(first["entry"].toInt(), 3);
  EXPECT_EQ(first["entryName"].toString(), "Lobby");
  EXPECT_EQ(first["repeater"].toString(), "c");
  EXPECT_TRUE(first["crc"].isDouble());
  EXPECT_FALSE(first["duplicate"].toBool());
  // The first reading has no previous one, so its gap is null. The repeat comes 2.25 s later and
  // is expected as a gap of 2.
  EXPECT_TRUE(first["gap"].isNull());
  EXPECT_EQ(objects[1]["duplicate"].toBool(), true);
  EXPECT_EQ(objects[1]["gap"].toInt(), 2);
  EXPECT_TRUE(objects[1]["repeater"].isNull());
  EXPECT_EQ(objects[1]["crc"], first["crc"]);
  EXPECT_EQ(objects[2]["entry"].toInt(), 254);  // from the link: no fields
  EXPECT_EQ(objects[2]["entryName"].toString(), "Local");
  EXPECT_EQ(objects[3]["type"].toString(), "rejected");
  EXPECT_EQ(objects[3]["reason"].toString(), "malformed");
  // The capture holds a backslash followed by t. The rejected object's line shows a real TAB, so
  // the replay decodes the escape.
  EXPECT_EQ(objects[3]["line"].toString(), "ERR\t17");
  EXPECT_EQ(objects[3]["link"].toString(), "Local");
  EXPECT_EQ(objects[4]["reason"].toString(), "check");
  EXPECT_TRUE(err_.contains("Traffic: 5 lines, 3 readings, 2 rejected"));  // stdout stays JSON
}

// The silence alarm in a replay: its ticks come at the recorded times, so the objects
// are exact. Tank sends every minute and pauses; Pump every 30 s throughout.
TEST_F(HeadlessRunTest, JsonLinesTellWhenASensorFallsSilentAndWhenItIsHeardAgain) {
  std::vector<std::pair<std::string, std::string>> records;
  // Steps of 30 s from 10:00:00 to 10:06:30. Pump sends at every step; Tank at 0, 60 and 120 s,
  // then at 390 s. Tank is last heard at 10:02:00 with gaps of 60 s. 10:05:01 is 181 s later, and
  // its return at 10:06:30 is 270 s after 10:02:00.
  for (int s = 0; s <= 390; s += 30) {
    // Builds "10:MM:SS.000" from the offset in seconds, for example 390 → "10:06:30.000".
    const std::string time = QString::asprintf("10:%02d:%02d.000", s / 60, s % 60).toStdString();
    if (s <= 120 && s % 60 == 0) records.emplace_back(time, Line(0x10, 1, ",1,Hall,Tank"));
    if (s == 390) records.emplace_back(time, Line(0x10, 1, ",1,Hall,Tank"));
    records.emplace_back(time, Line(0x10, 2, ",1,Hall,Pump"));
  }
  Run({"--replay", WriteCapture(records), "--ini", Path("site.ini"), "--log-dir", Path("logs"), "--json"});
  ASSERT_EQ(Finish(), ExitDone) << err_.toStdString();
  QList<QJsonObject> silence;
  QJsonObject afterHeard;
  bool heardSeen = false;
  for (const QByteArray& line : out_.trimmed().split('\n')) {
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QString type = object["type"].toString();
    // Once "heard" has been seen, the next object of any type is kept. That is the reading that
    // ended the silence.
    if (heardSeen && afterHeard.isEmpty()) afterHeard = object;
    if (type != "silent" && type != "heard") continue;
    silence << object;
    heardSeen = heardSeen || type == "heard";
  }
  ASSERT_EQ(silence.size(), 2) << out_.toStdString();
  EXPECT_EQ(silence[0]["type"].toString(), "silent");
  EXPECT_EQ(silence[0]["time"].toString(), "2026-06-14T10:05:01.000");
  EXPECT_EQ(silence[0]["serial"].toString(), "0000000000000001");
  EXPECT_EQ(silence[0]["sensor"].toString(), "Tank");
  EXPECT_EQ(silence[0]["lastHeard"].toString(), "2026-06-14T10:02:00.000");
  EXPECT_EQ(silence[0]["silentSec"].toInt(), 181);
  EXPECT_EQ(silence[0]["averageGap"].toDouble(), 60.0);
  EXPECT_EQ(silence[1]["type"].toString(), "heard");
  EXPECT_EQ(silence[1]["time"].toString(), "2026-06-14T10:06:30.000");
  EXPECT_EQ(silence[1]["silentSec"].toInt(), 270);
  // The reading that ended the silence follows its "heard" object.
  EXPECT_EQ(afterHeard["type"].toString(), "reading");
  EXPECT_EQ(afterHeard["sensor"].toString(), "Tank");
  EXPECT_TRUE(err_.contains("Silent: Tank (0000000000000001) not heard for 181 s, average gap 60 s"));
  EXPECT_TRUE(err_.contains("Heard again: Tank (0000000000000001) after 270 s"));
}

// A receiver on 127.0.0.1 that feeds the run; SIGINT and SIGTERM both end it cleanly.
TEST_F(HeadlessRunTest, AStopSignalEndsALiveRunWithEverythingWritten) {
  // Each signal gets its own run and its own tagged files, so the second run's checks never see
  // the first run's output.
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    QTcpServer receiver;
    ASSERT_TRUE(receiver.listen(QHostAddress::LocalHost, 0));
    const QString tag = QString::number(signalNumber);
    out_.clear();
    err_.clear();
    Run({"-A127.0.0.1:" + QString::number(receiver.serverPort()), "--ini", Path("site.ini"), "--log-dir",
         Path("logs" + tag), "--record", Path("live" + tag + ".cap"), "--summary", Path("sum" + tag + ".csv")});
    ASSERT_TRUE(WaitFor([&] { return receiver.hasPendingConnections(); }));
    QTcpSocket* client = receiver.nextPendingConnection();
    // Three CR-ended lines: a named reading, a malformed one and a reading with no fields. The
    // summary therefore counts 3 lines, 2 readings and 1 rejected.
    client->write((Line(0x10, 1, ",1,Hall,Tank") + "\r" + "ERR 17\r" + Line(0x10, 2) + "\r").c_str());
    client->flush();
    // Sending the signal only after the log file appears makes sure it arrives during a live run
    // that has already logged.
    ASSERT_TRUE(WaitFor([&] { return QDir(Path("logs" + tag)).exists("Traffic_01.LOG"); }));
    Signal(signalNumber);
    ASSERT_EQ(Finish(), ExitDone) << err_.toStdString();
    EXPECT_EQ(out_, "Traffic: 3 lines, 2 readings, 1 rejected (1 malformed, 0 failed the check), 2 sensors\n");
    const QByteArray capture = FileBytes(Path("live" + tag + ".cap"));
    EXPECT_TRUE(capture.startsWith("# Traffic capture 1\n# recording started "));
    EXPECT_EQ(capture.count("\t254\tLocal\t"), 3);  // the last port given is the local one
    EXPECT_TRUE(capture.contains("\tLocal\tERR 17\n"));
    EXPECT_TRUE(capture.endsWith("\tLocal\t" + QByteArray::fromStdString(Line(0x10, 2)) + "\n"));
    EXPECT_EQ(FileBytes(Path("sum" + tag + ".csv")).count("\r\n"), 3);
    EXPECT_FALSE(err_.contains("link lost"));
  }
}

TEST_F(HeadlessRunTest, ALostLinkIsReportedAndTheRunEndsWhenNoneIsLeft) {
  QTcpServer first, second;
  ASSERT_TRUE(first.listen(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(second.listen(QHostAddress::LocalHost, 0));
  // The -A link is named "Local" on stderr. Closing it leaves the -I link, so the run keeps going
  // until that one is closed as well.
  Run({"-A127.0.0.1:" + QString::number(first.serverPort()), "-I" + QString::number(second.serverPort()), "--ini",
       Path("site.ini"), "--log-dir", Path("logs")});
  ASSERT_TRUE(WaitFor([&] { return first.hasPendingConnections() && second.hasPendingConnections(); }));
  QTcpSocket* a = first.nextPendingConnection();
  QTcpSocket* b = second.nextPendingConnection();
  ASSERT_TRUE(WaitFor([&] { return ErrSays("Local: open"); }));
  a->disconnectFromHost();
  ASSERT_TRUE(WaitFor([&] { return ErrSays(": link lost"); }));
  // A short pause confirms the process did not exit once the first link was reported lost.
  QTest::qWait(200);
  EXPECT_EQ(traffic_.state(), QProcess::Running);
  b->disconnectFromHost();
  EXPECT_EQ(Finish(), ExitFailed);
  EXPECT_TRUE(err_.contains("Local: link lost"));
  EXPECT_TRUE(err_.contains("Every link is lost"));
}

// With ReconnectSec a lost link is tried again and the run goes on, also with none left.
TEST_F(HeadlessRunTest, ALostLinkIsTriedAgainWithReconnectSec) {
  // ReconnectSec=1 makes a lost link try again after a second instead of ending the run.
  WriteFile("retry.ini", "[Settings]\r\nReconnectSec=1\r\n");
  QTcpServer receiver;
  ASSERT_TRUE(receiver.listen(QHostAddress::LocalHost, 0));
  Run({"-A127.0.0.1:" + QString::number(receiver.serverPort()), "--ini", Path("retry.ini")});
  ASSERT_TRUE(WaitFor([&] { return receiver.hasPendingConnections(); }));
  receiver.nextPendingConnection()->disconnectFromHost();
  ASSERT_TRUE(WaitFor([&] { return ErrSays(", tried again (ReconnectSec=1)"); }));
  EXPECT_TRUE(err_.contains("Local: link lost: "));  // with the reason
  ASSERT_TRUE(WaitFor([&] { return receiver.hasPendingConnections(); }));
  // ErrSays("") is always true but pulls in fresh stderr. The count of 2 then shows the link
  // opened a second time.
  ASSERT_TRUE(WaitFor([&] { return ErrSays("") && err_.count("Local: open") == 2; }));
  EXPECT_EQ(traffic_.state(), QProcess::Running);
  EXPECT_FALSE(err_.contains("Every link is lost"));
  Signal(SIGTERM);
  EXPECT_EQ(Finish(), ExitDone);
}

}  // namespace
