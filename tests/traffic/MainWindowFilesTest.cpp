// The window's files: settings and logs in the user's folders when the program's folder
// cannot be written, a settings file that is refused, a log block or settings write that
// fails (shown once, written to the error file), and the remembered-endpoint menu of a
// huge hand-made settings file.
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QTcpServer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "MainWindowFixture.h"
#include "toolkit/IniFile.h"
#include "traffic/core/TrafficFiles.h"
#include "traffic/core/TrafficSettings.h"

using namespace traffic;
using namespace windowtest;

namespace fs = std::filesystem;

namespace {

// Ends the test program when the window does not start within the limit: a settings
// file that blocks the start would otherwise hang the run.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          const auto end = std::chrono::steady_clock::now() + limit;
          while (!done_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (done_) return;
          std::fprintf(stderr, "the window did not start: blocked on its settings file\n");
          std::_Exit(1);
        }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A FIFO is not opened: that would wait for a writer.
QByteArray Digest(const std::string& path) {
  if (!fs::is_regular_file(path)) return fs::exists(path) ? QByteArray("not a file") : QByteArray();
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

class MainWindowFiles : public MainWindowFixture {
 protected:
  void StartGuarded() {
    Watchdog guard(std::chrono::seconds(10));
    Start();
  }
  // Confirms the TCP/IP dialog with an endpoint the window then tries to remember.
  void OpenTcp(int port) {
    dialogs.Tcp = [port] { return TcpChoice{"127.0.0.1", std::to_string(port)}; };
    Action("selectTcpAction").trigger();
  }
  // One tick of the log timer, now.
  void LogTick() { QMetaObject::invokeMethod(&Timer("logTimer"), "timeout"); }
  int CountLines(const QString& text) { return static_cast<int>(LogLines().filter(text).size()); }
};

// An installed program keeps its files in the user's folders and says so once.
TEST_F(MainWindowFiles, FilesInTheUsersFoldersWhenTheProgramsCannotBeWritten) {
  folders = {.Settings = Folder() + "config/Traffic", .Data = Folder() + "data/Traffic", .Relocated = true};
  fs::create_directories(folders.Settings);
  fs::create_directories(folders.Data);
  const std::string ini = folders.Settings + "/Traffic.INI";
  std::FILE* f = std::fopen(ini.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("[Settings]\r\nLogRateSec=1\r\n[IP Addresses]\r\n1=127.0.0.1|4000\r\n", f);
  std::fclose(f);
  Start();

  const QString notice = QString::fromStdString(folders.Notice("Traffic"));
  EXPECT_EQ(CountLines(notice), 1);
  EXPECT_TRUE(Log().isHidden());  // a notice, not an error
  EXPECT_EQ(Menu("tcpMenu").actions().last()->text(), "127.0.0.1|4000");
  EXPECT_EQ(frm->LogFileName(), folders.Data + "/Traffic_01.LOG");
  LogTick();
  EXPECT_TRUE(fs::exists(folders.Data + "/Traffic_01.LOG"));

  QTcpServer receiver;
  ASSERT_TRUE(receiver.listen(QHostAddress::LocalHost, 0));
  OpenTcp(receiver.serverPort());
  EXPECT_EQ(toolkit::IniFile(ini).ReadString("IP Addresses", "2", ""),
            "127.0.0.1|" + std::to_string(receiver.serverPort()));
  EXPECT_FALSE(fs::exists(IniPath()));  // nothing beside the program
}

// A log block that cannot be written: one line in the pane, the status bar and the
// error file, not one per tick; once blocks go in again, a new failure is shown again.
TEST_F(MainWindowFiles, AFailingLogBlockIsShownOnceUntilItWorksAgain) {
  WriteIni("[Settings]\r\nLogRateSec=1\r\n");
  Start();
  const std::string logFile = frm->LogFileName();
  ASSERT_TRUE(fs::create_directory(logFile));  // a folder where the file should be
  for (int tick = 0; tick < 3; ++tick) LogTick();
  const QString failure = QString::fromStdString(
      "Unable to write to " + logFile + ": Is a directory. The log block is lost; the next log tick tries again.");
  EXPECT_EQ(errors.Logged, QStringList{"Exception: " + failure});
  EXPECT_EQ(CountLines(failure), 1);
  EXPECT_EQ(FileStatusText(), failure);
  EXPECT_FALSE(Log().isHidden());
  EXPECT_TRUE(errors.Reported.isEmpty());

  fs::remove(logFile);
  LogTick();
  EXPECT_TRUE(fs::is_regular_file(logFile));
  fs::remove(logFile);
  fs::create_directory(logFile);
  LogTick();
  EXPECT_EQ(errors.Logged.size(), 2);
}

// A wrong file in the settings file's place (too large, a FIFO) is said once in the
// toolkit's words; Traffic starts with defaults, never writes over it, and says once
// that a remembered endpoint was not saved.
TEST_F(MainWindowFiles, ARefusedSettingsFileGivesDefaultsAndIsNeverWritten) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;
  };
  const std::string head = "[Settings]\r\nLogRateSec=1\r\n[IP Addresses]\r\n1=127.0.0.1|4000\r\n";
  const Case cases[] = {
      {"2 MiB file", [&] { WriteIni(head + std::string(2 * toolkit::MaxIniFileSize - head.size(), '\n')); },
       std::to_string(2 * toolkit::MaxIniFileSize) + " bytes, more than the " +
           std::to_string(toolkit::MaxIniFileSize) + " a settings file may hold"},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(IniPath().c_str(), 0600), 0); }, "a FIFO, not a file"},
  };
  QTcpServer receiver;
  ASSERT_TRUE(receiver.listen(QHostAddress::LocalHost, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frm.reset();
    testers.clear();
    errors.Logged.clear();
    fs::remove(IniPath());
    c.make();
    const QByteArray before = Digest(IniPath());
    StartGuarded();

    const QString unread = QString::fromStdString("Unable to read " + IniPath() + ": " + c.reason + ". ");
    EXPECT_EQ(LogLines().filter(unread).size(), 1);
    EXPECT_FALSE(Log().isHidden());
    EXPECT_FALSE(Timer("logTimer").isActive());  // LogRateSec was not read
    EXPECT_EQ(Menu("tcpMenu").actions().size(), 2);

    OpenTcp(receiver.serverPort());
    OpenTcp(receiver.serverPort());
    const QString unsaved =
        QString::fromStdString("Unable to write to " + IniPath() + ": " + c.reason + "; the file is left as it is");
    EXPECT_EQ(CountLines(unsaved), 1);
    EXPECT_EQ(errors.Logged, QStringList{"EIniFileException: " + unsaved});
    EXPECT_EQ(Digest(IniPath()), before);
    EXPECT_EQ(Menu("tcpMenu").actions().size(), 2);
  }
}

// 100 000 remembered endpoints in a file still below the size limit: the menu holds the
// newest ten.
TEST_F(MainWindowFiles, AHugeEndpointSectionGivesTheNewestTenMenuItems) {
  std::string content = "[IP Addresses]\n";
  for (int i = 1; i <= 100000; ++i) content += std::to_string(i) + "=h|" + std::to_string(i % 10) + "\n";
  ASSERT_LT(content.size(), toolkit::MaxIniFileSize);
  WriteIni(content);
  Start();
  const QList<QAction*> items = Menu("tcpMenu").actions();
  ASSERT_EQ(items.size(), 2 + MaxIPAddresses);
  EXPECT_EQ(items[2]->text(), "h|1");  // line 99 991
  EXPECT_EQ(items.last()->text(), "h|0");
}

}  // namespace
