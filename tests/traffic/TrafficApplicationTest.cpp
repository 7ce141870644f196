// The application object's error handling: an error a command reports, or one that
// escapes an event handler all the same, is logged to Traffic.err, shown, and the
// program goes on. This program brings its own
// main, since the application object under test must be the only one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "toolkit/IniFile.h"
#include "traffic/links/TcpLink.h"
#include "traffic/TrafficApplication.h"
#include "MainWindowFixture.h"
#include "traffic/MainWindow.h"
#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"

using namespace traffic;

namespace {

// The program's application object, showing its errors to the test instead of a box.
class TestApplication : public TrafficApplication {
 public:
  using TrafficApplication::TrafficApplication;
  std::function<void(const QString& className, const QString& message)> Show;
  bool LastWritten = false;

 protected:
  void ShowError(const QString& className, const QString& message, bool written) override {
    LastWritten = written;
    Show(className, message);
  }
};

TestApplication* App = nullptr;
QString ErrFile;
QStringList Shown;
const toolkit::ManualClock ErrorClock(toolkit::EncodeDateTime(2026, 3, 14, 13, 5, 9, 120));

QList<QByteArray> ErrLines() {
  QFile f(ErrFile);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = f.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class ApplicationErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(ErrFile);
    Shown.clear();
  }
};

TEST_F(ApplicationErrors, ErrorFromAnEventHandlerIsLoggedShownAndTheProgramGoesOn) {
  bool later = false;
  QTimer::singleShot(0, [] { throw toolkit::Error("boom"); });
  QTimer::singleShot(0, [] { throw std::runtime_error("second"); });
  QTimer::singleShot(5, [&] { later = true; });
  ASSERT_TRUE(windowtest::WaitFor([&] { return later; }));
  ASSERT_EQ(ErrLines().size(), 2);
  EXPECT_EQ(ErrLines()[0], "03/14/26, 13:05:09:120,  Error Class: Exception,  Error Message: boom\r");
  EXPECT_TRUE(ErrLines()[1].contains("  Error Message: second\r"));
  EXPECT_EQ(Shown, (QStringList{"Exception: boom", "std::runtime_error: second"}));
}

TEST_F(ApplicationErrors, AnErrorWhileTheBoxIsOpenIsOnlyLogged) {
  App->Show = [](const QString& cls, const QString& msg) {
    Shown << cls + ": " + msg;
    App->ReportError(std::make_exception_ptr(toolkit::Error("inner")));
  };
  App->ReportError(std::make_exception_ptr(toolkit::Error("outer")));
  EXPECT_EQ(Shown, QStringList{"Exception: outer"});
  EXPECT_EQ(ErrLines().size(), 2);
  App->Show = [](const QString& cls, const QString& msg) { Shown << cls + ": " + msg; };
}

// The box says the error was written to the error file only when it was.
TEST_F(ApplicationErrors, TheBoxSaysWhetherTheErrorWasWritten) {
  App->ReportError(std::make_exception_ptr(toolkit::Error("kept")));
  EXPECT_TRUE(App->LastWritten);
  QFile::remove(ErrFile);
  ASSERT_TRUE(QDir().mkdir(ErrFile));  // the error file cannot be written
  App->ReportError(std::make_exception_ptr(toolkit::Error("lost")));
  EXPECT_FALSE(App->LastWritten);
  ASSERT_TRUE(QDir().rmdir(ErrFile));
  EXPECT_EQ(Shown, (QStringList{"Exception: kept", "Exception: lost"}));

  EXPECT_EQ(ErrorBoxText("Exception", "boom", "/x/Traffic.err", true),
            "boom\n\n(Exception) The error was written to /x/Traffic.err.");
  EXPECT_EQ(ErrorBoxText("Exception", "boom", "/x/Traffic.err", false),
            "boom\n\n(Exception) The error could not be written to /x/Traffic.err.");
}

// Remembering an endpoint in a settings file that refuses writes: the failure goes to
// the error file and the log pane, not to a box, while the link opens all the same.
TEST_F(ApplicationErrors, UnwritableSettingsFileIsWrittenToTheErrorFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkdir(dir.path() + "/Traffic.INI"));
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  auto model = TrafficModel::Create();
  toolkit::ManualClock clock;
  MainWindowSetup setup;
  setup.ProgramPath = dir.path().toStdString() + "/Traffic";
  setup.Model = model.get();
  setup.Clock = &clock;
  setup.Errors = App;
  MainWindow frm(setup);
  windowtest::FakeDialogs dialogs;
  dialogs.Tcp = [&] { return TcpChoice{"127.0.0.1", std::to_string(server.serverPort())}; };
  frm.SetDialogs(&dialogs);
  frm.findChild<QAction*>("selectTcpAction")->trigger();
  ASSERT_TRUE(windowtest::WaitFor([&] { return server.hasPendingConnections(); }));
  EXPECT_TRUE(Shown.isEmpty());
  ASSERT_EQ(ErrLines().size(), 1);
  EXPECT_TRUE(ErrLines()[0].contains("Error Class: EIniFileException,"));
  EXPECT_TRUE(windowtest::WaitFor([&] { return frm.findChild<QMenu*>("closeMenu")->actions().size() == 1; }));
}

}  // namespace

// The desktop groups the windows by the desktop entry and the X11 window class (the
// application name) and shows the program's icon.
TEST(ApplicationIdentity, NameDesktopEntryOrganisationAndIcon) {
  EXPECT_EQ(QApplication::applicationName(), "Traffic");
  EXPECT_EQ(QGuiApplication::desktopFileName(), "net.sensornet.Traffic");
  EXPECT_FALSE(QApplication::organizationName().isEmpty());
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(48, 48).isNull()) << "the built-in SVG needs Qt's SVG plugins (libqt6svg6)";
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir errDir;
  ErrFile = errDir.path() + "/Traffic.err";
  TestApplication app(argc, argv, ErrFile.toStdString(), &ErrorClock);
  App = &app;
  app.Show = [](const QString& cls, const QString& msg) { Shown << cls + ": " + msg; };
  return RUN_ALL_TESTS();
}
