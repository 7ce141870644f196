// Recording and replaying in the main window: File > Record... and --record write every
// line a link receives; File > Open Capture... replays a capture through the same
// decoder and core at the recorded times, so a replay of a recorded live run shows the
// same list rows and tree captions and writes the same log file as the live run did.
#include <QComboBox>
#include <QFile>
#include <fstream>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <csignal>
#include <sys/resource.h>

#include "MainWindowFixture.h"
#include "TreeCaptions.h"
#include "traffic/capture/CaptureRecorder.h"
#include "traffic/capture/ReplayPlayer.h"
#include "traffic/core/CaptureFormat.h"

using namespace traffic;
using namespace windowtest;

namespace {

constexpr double MsPerDay = 86400000.0;

// A receiver on 127.0.0.1 with one client at a time.
class Receiver {
 public:
  Receiver() { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)); }
  std::string PortText() const { return std::to_string(server_.serverPort()); }
  bool Accept() {
    if (!WaitFor([&] { return server_.hasPendingConnections(); })) return false;
    client_ = server_.nextPendingConnection();
    return true;
  }
  void Send(const std::string& line) {
    client_->write((line + "\r").c_str());
    client_->flush();
  }

 private:
  QTcpServer server_;
  QTcpSocket* client_ = nullptr;
};

QByteArray FileBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Records(const std::string& path) {
  QStringList records;
  for (const QByteArray& line : FileBytes(path).split('\n')) {
    if (!line.isEmpty() && !line.startsWith('#')) records << QString::fromLatin1(line);
  }
  return records;
}

class MainWindowCapture : public MainWindowFixture {
 protected:
  std::string CapturePath() const { return Folder() + "site.cap"; }

  CaptureRecorder* Recorder() const { return frm->findChild<CaptureRecorder*>("recorder"); }
  ReplayPlayer* Player() const { return frm->findChild<ReplayPlayer*>("replayPlayer"); }

  // Starts with a link to the receiver and waits until it is listed.
  void StartWithLink(Receiver& receiver, std::vector<std::string> args = {}) {
    args.insert(args.begin(), "-I" + receiver.PortText());
    Start(args);
    ASSERT_TRUE(receiver.Accept());
    ASSERT_TRUE(WaitFor([&] { return Menu("closeMenu").actions().size() == 1; }));
  }

  // Sends a line and waits until the window has it.
  void SendAndWait(Receiver& receiver, const std::string& line) {
    const uint64_t before = Recorder()->Count();
    receiver.Send(line);
    ASSERT_TRUE(WaitFor([&] { return Recorder()->Count() == before + 1; }));
  }

  void Replay(const std::string& path) {
    dialogs.CaptureToOpen = [path] { return path; };
    Action("openCaptureAction").trigger();
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Player()->Ended(); }));
  }

  // The list as shown, row by row, every column.
  QStringList Rows() {
    FlushDisplay();
    QAbstractItemModel* m = List().model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
      rows << cells.join(" | ");
    }
    return rows;
  }

  // Every tree caption, indented by depth.
  QStringList Captions() const {
    Part<traffic::DeviceTreeBatch>("deviceTreeBatch").Flush();
    return TreeCaptions(*Tree().model());
  }
};

TEST_F(MainWindowCapture, RecordingKeepsEveryLineWithItsTimeEntryAndLink) {
  Receiver receiver;
  StartWithLink(receiver);
  dialogs.CaptureToRecord = [this] { return CapturePath(); };
  Action("recordAction").trigger();
  ASSERT_NE(Recorder(), nullptr);
  EXPECT_TRUE(Action("recordAction").isChecked());

  clock.Set(toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 1, 250));
  const std::string valid = "cc" + MakeLine(0x10, 0x10345678, ",3,Lobby,Tank 1");
  SendAndWait(receiver, valid);
  SendAndWait(receiver, "\nERR\x1B\t17\\");
  ASSERT_TRUE(WaitFor([&] { return Part<QLabel>("recordStatus").text().endsWith(": 2 lines"); }));
  EXPECT_TRUE(Part<QLabel>("recordStatus").text().contains(QString::fromStdString(CapturePath())));

  Action("recordAction").trigger();  // stops
  EXPECT_EQ(Recorder(), nullptr);
  EXPECT_FALSE(Action("recordAction").isChecked());
  EXPECT_FALSE(Part<QLabel>("recordStatus").isVisible());
  EXPECT_TRUE(FileBytes(CapturePath()).startsWith("# Traffic capture 1\n# recording started 2026-12-16 10:00:00.000"));
  EXPECT_EQ(Records(CapturePath()),
            (QStringList{"2026-12-16 10:00:01.250\t254\tLocal\t" + QString::fromStdString(valid),
                         "2026-12-16 10:00:01.250\t254\tLocal\t\\nERR\\x1B\\t17\\\\"}));
  EXPECT_EQ(ListModel().rowCount(), 1);  // the malformed line was recorded, not shown
}

TEST_F(MainWindowCapture, RecordOptionRecordsFromTheStartAndACancelledDialogRecordsNothing) {
  Receiver receiver;
  StartWithLink(receiver, {"--record", CapturePath()});
  ASSERT_NE(Recorder(), nullptr);
  EXPECT_TRUE(Action("recordAction").isChecked());
  SendAndWait(receiver, MakeLine(0x10, 7));
  Action("recordAction").trigger();
  EXPECT_EQ(Records(CapturePath()).size(), 1);

  dialogs.CaptureToRecord = [] { return std::nullopt; };
  Action("recordAction").trigger();
  EXPECT_EQ(Recorder(), nullptr);
  EXPECT_FALSE(Action("recordAction").isChecked());
}

TEST_F(MainWindowCapture, ARecordFileThatIsNoCaptureIsReportedAndLeftAlone) {
  {
    QFile other(QString::fromStdString(CapturePath()));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("\"Time\",\"Serial No\"\r\n");
  }
  Start({"--record", CapturePath()});
  EXPECT_EQ(Recorder(), nullptr);
  ASSERT_EQ(errors.Reported.size(), 1);
  EXPECT_TRUE(errors.Reported[0].contains("is not a Traffic capture file"));
  EXPECT_EQ(FileBytes(CapturePath()), "\"Time\",\"Serial No\"\r\n");
}

// A disk that fills while recording: a file size limit makes the next write fail as a
// full disk would, after the first line reached the file.
TEST_F(MainWindowCapture, ARecordingWhoseFileRefusesLinesStopsAndSaysWhyAndTheLinkGoesOn) {
  Receiver receiver;
  StartWithLink(receiver, {"--record", CapturePath()});
  SendAndWait(receiver, MakeLine(0x10, 1));
  ASSERT_TRUE(WaitFor([&] { return Records(CapturePath()).size() == 1; }));

  std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the test
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit full = before;
  full.rlim_cur = static_cast<rlim_t>(FileBytes(CapturePath()).size());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  SendAndWait(receiver, MakeLine(0x10, 2));
  const bool stopped = WaitFor([&] { return Recorder() == nullptr; });
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_TRUE(stopped);

  ASSERT_EQ(errors.Reported.size(), 1);
  EXPECT_TRUE(errors.Reported[0].contains("cannot be written")) << errors.Reported[0].toStdString();
  EXPECT_TRUE(errors.Reported[0].contains(QString::fromStdString(CapturePath())));
  EXPECT_FALSE(Action("recordAction").isChecked());
  EXPECT_FALSE(Part<QLabel>("recordStatus").isVisible());
  EXPECT_EQ(LogLines().filter("Recording stopped: 2 lines in ").size(), 1);
  EXPECT_EQ(Records(CapturePath()).size(), 1);  // no half record after the last whole one

  receiver.Send(MakeLine(0x10, 3));
  EXPECT_TRUE(WaitFor([&] { return Column(0).size() == 3; }));
}

// The live run is driven with the manual clock: its timers are stopped and the test
// gives their ticks at the times the timers would have, while the lines come in over a
// real link. The replay then runs in a new window of the same program folder.
TEST_F(MainWindowCapture, AReplayOfARecordedLiveRunShowsAndLogsTheSame) {
  WriteIni("[Settings]\r\nLogRateSec=2\r\n");
  Receiver receiver;
  StartWithLink(receiver, {"--record", CapturePath()});
  Timer("expiryTimer").stop();
  Timer("logTimer").stop();

  const toolkit::DateTime start = clock.Now();
  const double second = 1000.0 / MsPerDay;
  int64_t expiryTicks = 1, logTicks = 1;
  auto tick = [&](QTimer& timer) { QMetaObject::invokeMethod(&timer, "timeout"); };
  // The ticks due up to offset ms, then the clock at offset ms.
  auto liveTo = [&](int64_t ms) {
    const toolkit::DateTime at = start + static_cast<double>(ms) / MsPerDay;
    for (;;) {
      const toolkit::DateTime expiryDue = start + static_cast<double>(expiryTicks) * second;
      const toolkit::DateTime logDue = start + static_cast<double>(logTicks) * 2 * second;
      if (expiryDue > at && logDue > at) break;
      const bool expiryFirst = expiryDue <= logDue;
      clock.Set(expiryFirst ? expiryDue : logDue);
      tick(Timer(expiryFirst ? "expiryTimer" : "logTimer"));
      ++(expiryFirst ? expiryTicks : logTicks);
    }
    const int64_t s = ms / 1000;
    clock.Set(toolkit::EncodeDateTime(2026, 12, 16, 10, static_cast<int>(s / 60), static_cast<int>(s % 60),
                                      static_cast<int>(ms % 1000)));
  };
  const std::string a = "cc" + MakeLine(0x10, 0x10345678, ",3,Lobby,Tank 1");
  const std::string b = MakeLine(0x11, 0x10000002);  // entry from the link
  const std::string c = "dd" + MakeLine(0x22, 0x10000003, ",4,Hall,Pump", 1);
  std::string badCrc = MakeLine(0x10, 0x10000009);
  badCrc[22] = badCrc[22] == '0' ? '1' : '0';
  const std::vector<std::pair<int64_t, std::string>> script = {
      {0, a},
      {300, b},
      {1300, a},
      {2700, "ERR 17"},
      {3300, badCrc},
      {3700, c},
      {5300, b},
      {8700, a},
      {9300, c},
      {1900300, b},  // after expiry of the rest
      {1900700, "cc" + MakeLine(0x10, 0x10345678, ",3,Lobby,Tank 1", 2)},
  };
  for (const auto& [ms, line] : script) {
    liveTo(ms);
    SendAndWait(receiver, line);
  }
  const QStringList liveRows = Rows();
  const QStringList liveCaptions = Captions();
  const std::string liveLog = frm->LogFileName();
  frm->close();  // flushes the capture
  frm.reset();
  ASSERT_EQ(Records(CapturePath()).size(), static_cast<qsizetype>(script.size()));
  ASSERT_EQ(liveRows.size(), 3);
  ASSERT_GT(FileBytes(liveLog).count('\n'), 900);  // a block every 2 s for half an hour

  model = TrafficModel::Create();
  clock.Set(toolkit::EncodeDateTime(2027, 1, 2, 3, 4, 5));  // the replay brings its own times
  Start();
  Replay(CapturePath());
  EXPECT_EQ(Player()->RecordsPlayed(), script.size());
  EXPECT_EQ(Rows(), liveRows);
  EXPECT_EQ(Captions(), liveCaptions);
  EXPECT_NE(frm->LogFileName(), liveLog);
  EXPECT_EQ(FileBytes(frm->LogFileName()), FileBytes(liveLog));
  EXPECT_EQ(frm->Clock().Now(), toolkit::EncodeDateTime(2026, 12, 16, 10, 31, 40, 700));
}

TEST_F(MainWindowCapture, OpeningACaptureAsksToCloseTheLinksAndCanBeRefused) {
  {
    std::ofstream out(CapturePath(), std::ios::binary);
    out << "# Traffic capture 1\n2026-12-16 09:00:00.000\t254\tLocal\t" << MakeLine(0x10, 5) << "\n";
  }
  Receiver receiver;
  StartWithLink(receiver);
  dialogs.CloseLinks = [] { return false; };
  dialogs.CaptureToOpen = [] {
    ADD_FAILURE() << "no file is asked for once the links stay";
    return std::nullopt;
  };
  Action("openCaptureAction").trigger();
  EXPECT_EQ(Player(), nullptr);
  EXPECT_EQ(Menu("closeMenu").actions().size(), 1);

  dialogs.CloseLinks = [] { return true; };
  Replay(CapturePath());
  EXPECT_TRUE(WaitFor([&] { return Menu("closeMenu").actions().isEmpty(); }));
  EXPECT_FALSE(Menu("openMenu").menuAction()->isEnabled());
  EXPECT_EQ(Column(0), QStringList{"0000000000000005"});
  EXPECT_FALSE(Timer("expiryTimer").isActive());

  auto caption = [&](SensorColumn column) {
    FlushDisplay();
    return List().model()->headerData(ColumnIndex(column), Qt::Horizontal).toString();
  };
  EXPECT_EQ(caption(SensorColumn::Sensor), "Sensor (1)");
  EXPECT_EQ(caption(SensorColumn::Count), "Count (1)");

  Action("closeCaptureAction").trigger();
  EXPECT_EQ(Player(), nullptr);
  EXPECT_EQ(ListModel().rowCount(), 0);
  EXPECT_EQ(caption(SensorColumn::Sensor), "Sensor");  // live again: not the replay's numbers
  EXPECT_EQ(caption(SensorColumn::Count), "Count");
  EXPECT_TRUE(Menu("openMenu").menuAction()->isEnabled());
  EXPECT_TRUE(Timer("expiryTimer").isActive());
  EXPECT_EQ(frm->Clock().Now(), clock.Now());
}

TEST_F(MainWindowCapture, APausedReplayStandsStillAndSkippedRecordsAreLogged) {
  {
    std::ofstream out(CapturePath(), std::ios::binary);
    out << "# Traffic capture 1\n"
        << "2026-12-16 09:00:00.000\t254\tLocal\t" << MakeLine(0x10, 5) << "\n"
        << "no record here\n"
        << "2026-12-16 09:00:00.100\t254\tLocal\t" << MakeLine(0x10, 6) << "\n"
        << "2026-12-16 09:30:00.000\t254\tLocal\t" << MakeLine(0x10, 7) << "\n";
  }
  Start();
  dialogs.CaptureToOpen = [this] { return CapturePath(); };
  Action("openCaptureAction").trigger();
  ASSERT_NE(Player(), nullptr);
  Part<QComboBox>("replaySpeed").setCurrentIndex(0);
  emit Part<QComboBox>("replaySpeed").activated(0);  // 1x: half an hour to the last record
  EXPECT_EQ(Player()->Speed(), 1.0);
  ASSERT_TRUE(WaitFor([&] { return Player()->RecordsPlayed() == 2; }));
  Action("replayPauseAction").trigger();
  EXPECT_FALSE(Player()->Playing());
  const toolkit::DateTime paused = frm->Clock().Now();
  QTest::qWait(100);
  EXPECT_EQ(frm->Clock().Now(), paused);
  EXPECT_TRUE(Part<QLabel>("replayTime").text().startsWith("2026-12-16 09:00:00"));
  EXPECT_GT(Part<QProgressBar>("replayPosition").value(), 0);
  EXPECT_TRUE(LogLines().filter("Capture line 3 skipped: ").size() == 1);

  emit Part<QComboBox>("replaySpeed").activated(3);  // as fast as possible
  Action("replayPauseAction").trigger();
  ASSERT_TRUE(WaitFor([&] { return Player()->Ended(); }));
  EXPECT_EQ(Player()->RecordsPlayed(), 3u);
  EXPECT_EQ(Part<QProgressBar>("replayPosition").value(), 1000);
}

}  // namespace
