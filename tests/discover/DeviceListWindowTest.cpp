// The device list window, offscreen: records arrive as the pass announces them. The
// window runs in "Scan Range" mode over 127.0.0.200..202, or in "Scan Subnet" over
// interfaces of the test's own on loopback, so every request stays on loopback. Widgets
// are found by their object names, commands run through the menu.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

#include "DiscoveryFixtures.h"
#include "HelpContextChecks.h"
#include "discover/AboutDialog.h"
#include "discover/DeviceListWindow.h"
#include "discover/DiscoveryPass.h"
#include "discover/Launcher.h"
#include "discover/PropertiesWindow.h"
#include "discover/UdpError.h"
#include "helpview/ContextHelp.h"
#include "helpview/HelpWindow.h"
#include "helpview/core/HelpCheck.h"
#include "toolkit/Clock.h"
#include "toolkit/ErrorLog.h"
#include "toolkit/Text.h"
#include "toolkit/Version.h"

using namespace discover;

namespace {

constexpr char RangeSettings[] =
    "[Settings]\nDiscoverMode=Scan Range\nStartIPRange=127.0.0.200\nEndIPRange=127.0.0.202\n";

struct Launch {
  QString Program;  // "url" for an opened address
  QStringList Args;
};

class RecordingLauncher : public Launcher {
 public:
  QString OpenUrl(const QString& url) override {
    Launches.push_back({"url", {url}});
    return Failure;
  }
  QString StartProgram(const QString& program, const QStringList& arguments) override {
    Launches.push_back({program, arguments});
    return Failure;
  }
  std::vector<Launch> Launches;
  QString Failure;  // empty: every start succeeds
};

DeviceRecord Device(uint8_t type, const std::string& mac, const std::string& name,
                    const std::string& remoteAddress = "10.0.0.5", const std::string& address = "192.168.1.9") {
  DeviceRecord rec;
  rec.Type = static_cast<DeviceType>(type);
  toolkit::SetField(rec.MacAddress, MacAddressWidth, mac);
  toolkit::SetField(rec.Name, NameWidth, name);
  toolkit::SetField(rec.IpAddress, AddressWidth, address);
  toolkit::SetField(rec.RemoteIpAddress, AddressWidth, remoteAddress);
  rec.CommandPort = 10001;
  rec.HttpPort = 8080;
  return rec;
}

QStringList RowTexts(QTreeWidget* tree, int column) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(column);
  return texts;
}

QString ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

class DeviceListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

  void WriteSettings(const std::string& text) {
    QFile f(Dir.filePath("Discover.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }

  // A window over the settings written so far, with its sweep done so that nothing
  // more is sent on its own for 5 s.
  DeviceListWindow& Open(std::vector<std::string> args = {}) {
    QFile settings(Dir.filePath("Discover.INI"));
    if (!settings.exists()) WriteSettings(RangeSettings);
    args.push_back("/P" + std::to_string(Port));
    DeviceListWindow::Options options;
    options.Args = args;
    options.SettingsFile = Dir.filePath("Discover.INI").toStdString();
    options.ProgramDir = Dir.path().toStdString();
    options.ProgramLauncher = &Launcher;
    options.ErrorLog = &Log;
    options.Interfaces = &Interfaces;
    options.Clock = &Clock;
    options.FolderNotice = FolderNotice;
    Window = std::make_unique<DeviceListWindow>(options);
    Window->show();
    if (Window->Pass() && Window->Pass()->IsOpen()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Pass()->TimerInterval() == DiscoveryPass::RepeatIntervalMs; }));
    }
    return *Window;
  }

  template <typename T>
  T* Find(const char* name) const {
    T* widget = Window->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QTreeWidget* List() const { return Find<QTreeWidget>("deviceList"); }
  QComboBox* Filter() const { return Find<QComboBox>("typeFilter"); }
  QString Total() const { return Find<QLabel>("totalLabel")->text(); }
  QPushButton* RefreshButton() const { return Find<QPushButton>("refreshButton"); }
  QString Activity() const { return Find<QLabel>("activityLabel")->text(); }
  QString Problems() const {
    auto* label = Find<QLabel>("problemLabel");
    return label->isVisible() ? label->text() : QString();
  }
  QStringList LogLines() const {
    QStringList lines = ReadFile(Dir.filePath("Discover.err")).split("\r\n");
    lines.removeAll("");
    return lines;
  }
  // The launch-failure box that is open, closed after its texts are read.
  QStringList TakeLaunchFailure() {
    auto* box = Window->findChild<QMessageBox*>("launchFailureBox");
    if (!box) return {};
    const QStringList texts{box->text(), box->informativeText()};
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
  }
  void Trigger(const char* action) const { Find<QAction>(action)->trigger(); }

  // As the pass announces a record: queued, handled by the event loop.
  void Deliver(const DeviceRecord& rec) {
    emit Window->Pass()->deviceFound(rec);
    QCoreApplication::sendPostedEvents(Window.get(), QEvent::MetaCall);
  }

  // A datagram as the pass's transport announces it.
  void Arrive(const QByteArray& datagram, const char* from) {
    emit Window->Pass()->Transport().datagramReceived(datagram, QString::fromLatin1(from), Port);
    QCoreApplication::sendPostedEvents(Window.get(), QEvent::MetaCall);
  }

  void Select(int row) { List()->setCurrentItem(List()->topLevelItem(row)); }

  void ClickHeader(int column) {
    QHeaderView* header = List()->header();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  QTemporaryDir Dir;
  const quint16 Port = FreeUdpPort();
  RecordingLauncher Launcher;
  toolkit::ErrorLog Log{Dir.filePath("Discover.err").toStdString()};
  FakeInterfaces Interfaces;
  toolkit::ManualClock Clock{toolkit::EncodeDateTime(2026, 3, 14, 13, 5, 9)};
  std::string FolderNotice;
  std::unique_ptr<DeviceListWindow> Window;
};

}  // namespace

TEST_F(DeviceListWindowTest, LayoutTextsAndCaption) {
  DeviceListWindow& w = Open();
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Range");
  QStringList filter;
  for (int i = 0; i < Filter()->count(); ++i) filter << Filter()->itemText(i);
  EXPECT_EQ(filter, (QStringList{"All", "Krelo Manager", "Tessar Manager", "Applications", "Ethernet Krelo Repeater"}));
  EXPECT_EQ(Filter()->currentText(), "All");
  EXPECT_TRUE(Filter()->isEditable());
  QStringList columns;
  for (int c = 0; c < List()->columnCount(); ++c) columns << List()->headerItem()->text(c);
  EXPECT_EQ(columns, (QStringList{"Type", "Name", "Serial No", "IP Address", "Reply From", "Last Seen"}));
  EXPECT_TRUE(List()->styleSheet().isEmpty());  // nothing that overrides the selection's colours
  EXPECT_EQ(List()->columnWidth(0), 38);
  EXPECT_EQ(List()->columnWidth(1), 150);
  EXPECT_EQ(Find<QLabel>("typeFilterCaption")->text(), "View by Type:");
  EXPECT_EQ(Find<QLabel>("totalCaption")->text(), "Total:");
  EXPECT_EQ(Total(), "0");
  EXPECT_EQ(RefreshButton()->text(), "Refresh");
  EXPECT_EQ(Find<QLabel>("supportNote")->text(), "Supports Krelo Manager v2.6 or greater.");
  auto* group = Find<QGroupBox>("deviceGroup");
  EXPECT_FALSE(group->isAncestorOf(Find<QLabel>("supportNote")));
  EXPECT_TRUE(group->isAncestorOf(List()));
  QStringList menu;
  for (QAction* a : Find<QMenu>("deviceMenu")->actions()) menu << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(menu, (QStringList{"Browse", "HyperTerminal", "Telnet", "Traffic", "-", "Properties"}));
  // No Traffic program in the folder: no "Traffic" item.
  EXPECT_FALSE(Find<QAction>("trafficAction")->isVisible());
  EXPECT_EQ(w.Pass()->Mode(), DiscoveryMode::ScanRange);
  EXPECT_EQ(w.Pass()->RangeStart(), 0x7F0000C8u);
  EXPECT_EQ(w.Pass()->RangeEnd(), 0x7F0000CAu);
  EXPECT_EQ(w.Pass()->Interval(), 5000);
  // The window listens to its pass; a record reaches it through the event loop.
  emit w.Pass()->Transport().datagramReceived(ReplyDatagram("<DISC><Mac>L1</Mac></DISC>"), "127.0.0.9", Port);
  EXPECT_EQ(Total(), "0");
  QCoreApplication::sendPostedEvents(Window.get(), QEvent::MetaCall);
  EXPECT_EQ(Total(), "1");
  EXPECT_FALSE(QFile::exists(Dir.filePath("Discover.err")));
  EXPECT_EQ(Problems(), "");
}

TEST_F(DeviceListWindowTest, TrafficItemOnlyWithATrafficProgramBeside) {
  QFile traffic(Dir.filePath("Traffic"));
  ASSERT_TRUE(traffic.open(QIODevice::WriteOnly));
  traffic.close();
  Open();
  EXPECT_FALSE(Find<QAction>("trafficAction")->isVisible());  // a file that cannot run is no program
  Window.reset();
  traffic.setPermissions(traffic.permissions() | QFileDevice::ExeOwner);
  Open();
  EXPECT_TRUE(Find<QAction>("trafficAction")->isVisible());
}

TEST_F(DeviceListWindowTest, CommandLineOverridesTheSettingsMode) {
  Interfaces.Interfaces = {{.Name = "sim0", .Address = 0x7F000501, .PrefixLength = 30}};  // 127.0.5.1/30
  DeviceListWindow& w = Open({"/s"});
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Subnet");
  EXPECT_EQ(w.Pass()->Mode(), DiscoveryMode::ScanSubnet);
  EXPECT_EQ(w.Pass()->RangeStart(), 0u);  // the range belongs to Scan Range only
  EXPECT_EQ(w.Pass()->Transport().Port(), Port);
  EXPECT_EQ(w.Pass()->Activity().Total, 2u);  // 127.0.5.1 and .2
}

TEST_F(DeviceListWindowTest, MergesByMacKeepingTheFirstRowTexts) {
  Open();
  Deliver(Device(1, "M1", "first", "10.0.0.5"));
  Deliver(Device(2, "M2", "other"));
  Deliver(Device(1, "M1", "second", "10.0.0.6"));
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(Total(), "2");
  EXPECT_EQ(RowTexts(List(), 1), (QStringList{"first", "other"}));
  EXPECT_EQ(List()->topLevelItem(0)->text(0), "KM");
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "M1");
  EXPECT_EQ(List()->topLevelItem(0)->text(3), "192.168.1.9");
  // The commands use the newer record.
  Select(0);
  Trigger("browseAction");
  ASSERT_EQ(Launcher.Launches.size(), 1u);
  EXPECT_EQ(Launcher.Launches[0].Args, QStringList{"http://10.0.0.6:8080"});
  // Devices without a Mac are taken for one.
  Deliver(Device(3, "", "a"));
  Deliver(Device(4, "", "b"));
  EXPECT_EQ(Total(), "3");
}

TEST_F(DeviceListWindowTest, FilterRefreshAndTypedText) {
  DeviceListWindow& w = Open();
  Deliver(Device(1, "M1", "km"));
  const uint16_t seq = w.Pass()->SeqNo();
  Filter()->setCurrentIndex(2);  // "Tessar Manager"
  EXPECT_EQ(Total(), "0");
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  // The sweep starts again at once: .200 and .201 within a few ticks.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.Pass()->SeqNo() == static_cast<uint16_t>(seq + 2); }));
  Deliver(Device(1, "M1", "km"));
  Deliver(Device(2, "M2", "tm"));
  Deliver(Device(5, "M5", "dv"));
  EXPECT_EQ(RowTexts(List(), 1), QStringList{"tm"});

  QTest::mouseClick(RefreshButton(), Qt::LeftButton);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.Pass()->SeqNo() == static_cast<uint16_t>(seq + 4); }));
  // The list behind the rows was emptied too: the same device makes a row again.
  Deliver(Device(2, "M2", "tm"));
  EXPECT_EQ(RowTexts(List(), 1), QStringList{"tm"});

  // Text of the user's own selects no type: every reply is ignored.
  Filter()->setEditText("Tessar");
  Deliver(Device(2, "M2", "tm"));
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  // Typed (or completed) to an item's whole text: that item's type is shown.
  Filter()->setEditText("Tessar Manager");
  Deliver(Device(1, "M1", "km"));
  Deliver(Device(2, "M2", "tm"));
  EXPECT_EQ(RowTexts(List(), 1), QStringList{"tm"});
  Filter()->setCurrentIndex(0);
  Deliver(Device(2, "M2", "tm"));
  Deliver(Device(4, "M4", "ekr"));
  EXPECT_EQ(Total(), "2");
}

TEST_F(DeviceListWindowTest, SortsAsTextAscendingOnEveryClick) {
  Open();
  Deliver(Device(1, "M1", "b", "10.0.0.1", "192.168.1.9"));
  Deliver(Device(2, "M2", "_x", "10.0.0.2", "192.168.1.10"));
  Deliver(Device(1, "M3", "A", "10.0.0.3", "192.168.1.100"));
  ClickHeader(1);
  EXPECT_EQ(List()->sortColumn(), 1);
  // Only a..z fold: 'A' and 'b' come before '_' (0x5F).
  EXPECT_EQ(RowTexts(List(), 1), (QStringList{"A", "b", "_x"}));
  ClickHeader(1);
  EXPECT_EQ(RowTexts(List(), 1), (QStringList{"A", "b", "_x"}));
  ClickHeader(3);
  EXPECT_EQ(RowTexts(List(), 3), (QStringList{"192.168.1.10", "192.168.1.100", "192.168.1.9"}));
  ClickHeader(0);
  EXPECT_EQ(RowTexts(List(), 0), (QStringList{"KM", "KM", "TM"}));
  // A later row is appended unsorted.
  Deliver(Device(1, "M0", "0"));
  EXPECT_EQ(RowTexts(List(), 1).last(), "0");

  // After sorting, a row still opens its own device.
  ClickHeader(1);
  EXPECT_EQ(RowTexts(List(), 1).first(), "0");
  Select(2);  // "b", sent from 10.0.0.1
  Trigger("browseAction");
  ASSERT_EQ(Launcher.Launches.size(), 1u);
  EXPECT_EQ(Launcher.Launches[0].Args, QStringList{"http://10.0.0.1:8080"});
}

TEST_F(DeviceListWindowTest, LaunchCommandsAsArgumentLists) {
  WriteSettings(std::string(RangeSettings) + "[Tools]\nHyperTerminal=my-term --title \"%IP% port\" /t %IP%:%PORT%\n");
  QFile traffic(Dir.filePath("Traffic"));
  ASSERT_TRUE(traffic.open(QIODevice::WriteOnly));
  traffic.setPermissions(traffic.permissions() | QFileDevice::ExeOwner);
  traffic.close();
  Open();

  // Nothing selected: nothing starts.
  Trigger("browseAction");
  Trigger("telnetAction");
  Trigger("trafficAction");
  EXPECT_TRUE(Launcher.Launches.empty());

  DeviceRecord rec = Device(1, "M1", "Hall; rm -rf ~", "10.0.0.5");
  rec.HttpPort = 80;
  Deliver(rec);
  Select(0);
  Trigger("browseAction");
  Trigger("telnetAction");
  Trigger("hyperTerminalAction");
  Trigger("trafficAction");
  const QPoint row = List()->visualItemRect(List()->topLevelItem(0)).center();
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, row);
  ASSERT_EQ(Launcher.Launches.size(), 5u);
  EXPECT_EQ(Launcher.Launches[0].Args, QStringList{"http://10.0.0.5"});
  EXPECT_EQ(Launcher.Launches[1].Program, "x-terminal-emulator");
  EXPECT_EQ(Launcher.Launches[1].Args, (QStringList{"-e", "telnet", "10.0.0.5", "10001"}));
  EXPECT_EQ(Launcher.Launches[2].Program, "my-term");
  EXPECT_EQ(Launcher.Launches[2].Args, (QStringList{"--title", "10.0.0.5 port", "/t", "10.0.0.5:10001"}));
  EXPECT_EQ(Launcher.Launches[3].Program, Dir.filePath("Traffic"));
  EXPECT_EQ(Launcher.Launches[3].Args, QStringList{"-A10.0.0.5:10001"});
  EXPECT_EQ(Launcher.Launches[4].Program, "url");  // double-click browses
  EXPECT_FALSE(QFile::exists(Dir.filePath("Discover.err")));
}

// A command whose program cannot start says so in a box that tells how to set it, and
// writes it to the log; the window goes on.
TEST_F(DeviceListWindowTest, LaunchFailuresAreShownAndLogged) {
  Open();
  Deliver(Device(1, "M1", "x"));
  Select(0);
  Launcher.Failure = "No such file or directory";
  Trigger("telnetAction");
  const QString settings = Dir.filePath("Discover.INI");
  EXPECT_EQ(TakeLaunchFailure(),
            (QStringList{"Unable to start Telnet (x-terminal-emulator): No such file or directory.",
                         "Name the program to start in " + settings +
                             " under [Tools], for example:\nTelnet=xterm -e telnet %IP% %PORT%"}));
  Trigger("browseAction");
  const QStringList browse = TakeLaunchFailure();
  ASSERT_EQ(browse.size(), 2);
  EXPECT_EQ(browse[0], "Unable to open http://10.0.0.5:8080: No such file or directory.");
  EXPECT_TRUE(browse[1].contains("Browser=firefox %URL%")) << browse[1].toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the boxes do not block discovery
  const QStringList log = LogLines();
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(
      log[0].endsWith("Error Class: ELaunchError,  Error Message: Unable to start x-terminal-emulator: "
                      "No such file or directory"))
      << log[0].toStdString();
  EXPECT_TRUE(log[1].endsWith("Error Message: Unable to open http://10.0.0.5:8080: No such file or directory"));
}

TEST_F(DeviceListWindowTest, BrowserFromTheSettingsGetsTheAddress) {
  WriteSettings(std::string(RangeSettings) + "[Tools]\nBrowser=my-browser --new %URL%\n");
  Open();
  Deliver(Device(1, "M1", "x"));
  Select(0);
  Trigger("browseAction");
  ASSERT_EQ(Launcher.Launches.size(), 1u);
  EXPECT_EQ(Launcher.Launches[0].Program, "my-browser");
  EXPECT_EQ(Launcher.Launches[0].Args, (QStringList{"--new", "http://10.0.0.5:8080"}));
}

TEST_F(DeviceListWindowTest, PropertiesOfTheSelectedRow) {
  Open();
  DeviceRecord rec = Device(4, "M4", "Repeater 4");
  rec.UdpPort = 6768;
  Deliver(rec);
  Select(0);
  QStringList seen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<PropertiesWindow*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (const char* name :
         {"typeEdit", "nameEdit", "idEdit", "ipAddressEdit", "remoteIpAddressEdit", "commandPortEdit", "httpPortEdit",
          "udpPortEdit", "remoteUdpPortEdit", "sensorCountEdit", "locationEdit", "versionEdit"})
      seen << dialog->findChild<QLineEdit*>(name)->text();
    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  Trigger("propertiesAction");
  EXPECT_EQ(seen, (QStringList{"Ethernet Krelo Repeater", "Repeater 4", "M4", "192.168.1.9", "10.0.0.5", "10001", "na",
                               "6768", "0", "na", " ", " "}));
}

TEST_F(DeviceListWindowTest, RecordsFromThePassMakeRows) {
  DeviceResponder device(Port);
  ASSERT_TRUE(device.Listen("127.0.0.201"));
  device.Reply = ReplyDatagram("<DISC><ID>Tank</ID><Type>TM</Type><Mac>00-B2</Mac><HP>80</HP></DISC>");
  Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Total() == "1"; }, 3000));
  EXPECT_EQ(RowTexts(List(), 1), QStringList{"Tank"});
  Select(0);
  Trigger("browseAction");
  ASSERT_EQ(Launcher.Launches.size(), 1u);
  EXPECT_EQ(Launcher.Launches[0].Args, QStringList{"http://127.0.0.201"});  // the sender
}

TEST_F(DeviceListWindowTest, PortThatCannotBeBoundIsLoggedAndTheWindowOpens) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::DontShareAddress));
  {
    QFile log(Dir.filePath("Discover.err"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("older line\r\n");
  }
  DeviceListWindow& w = Open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Range");
  ASSERT_NE(w.Pass(), nullptr);
  EXPECT_FALSE(w.Pass()->IsOpen());
  // The steps after the failing one are skipped: no timer, and nothing listens.
  EXPECT_FALSE(w.Pass()->TimerEnabled());
  Arrive(ReplyDatagram("<DISC><Mac>L1</Mac></DISC>"), "127.0.0.9");
  EXPECT_EQ(Total(), "0");
  const QString log = ReadFile(Dir.filePath("Discover.err"));
  const QString inUse = QString("UDP port %1 is in use by another program.").arg(Port);
  EXPECT_TRUE(log.startsWith("older line\r\n"));
  EXPECT_TRUE(log.contains(",  Error Class: EUDPError,  Error Message: " + inUse)) << log.toStdString();
  EXPECT_TRUE(Problems().startsWith(inUse)) << Problems().toStdString();
  EXPECT_EQ(Activity(), "Discovery is not running.");
  QTest::mouseClick(RefreshButton(), Qt::LeftButton);  // the pass refuses; nothing breaks
  EXPECT_EQ(w.Pass()->SeqNo(), 0);
}

// A request that cannot be sent, again and again, is written to the log once and then
// once a minute with a count; the window's foot shows it until Refresh.
TEST_F(DeviceListWindowTest, RepeatedRequestFailuresAreFolded) {
  DeviceListWindow& w = Open();
  const auto fail = [&](const std::string& to) {
    emit w.Pass()->requestFailed(
        std::make_exception_ptr(UdpError("Cannot send a discovery request to " + to + ": x.")));
  };
  for (int i = 0; i < 500; ++i) {
    fail("127.0.0." + std::to_string(i % 250));
    Clock.AdvanceSeconds(0.01);
  }
  EXPECT_EQ(Problems(),
            "500 discovery requests could not be sent since 13:05:09; the last: Cannot send a discovery "
            "request to 127.0.0.249: x.");
  Clock.AdvanceSeconds(60);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LogLines().size() == 2; }));  // the status timer writes the count
  const QStringList log = LogLines();
  EXPECT_TRUE(
      log[0].endsWith("Error Class: EUDPError,  Error Message: Cannot send a discovery request to 127.0.0.0: x."))
      << log[0].toStdString();
  EXPECT_TRUE(
      log[1].endsWith("Error Message: Cannot send a discovery request to 127.0.0.249: x. (499 failures like it "
                      "since 13:05:09)"))
      << log[1].toStdString();
  fail("127.0.0.7");  // counted, written when Refresh starts the count again
  QTest::mouseClick(RefreshButton(), Qt::LeftButton);
  EXPECT_EQ(Problems(), "");
  ASSERT_EQ(LogLines().size(), 3);
  EXPECT_TRUE(LogLines()[2].endsWith("to 127.0.0.7: x. (1 failure like it since 13:06:14)"))
      << LogLines()[2].toStdString();
  fail("127.0.0.9");
  EXPECT_TRUE(Problems().startsWith("A discovery request could not be sent at 13:06:14: ")) << Problems().toStdString();
  EXPECT_EQ(LogLines().size(), 4);
  // Other failures of the pass are logged as they come, and nothing is shown in a box.
  emit w.Pass()->errorOccurred(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_EQ(LogLines().size(), 5);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The foot tells mode, port, range and progress, and counts the replies ignored.
TEST_F(DeviceListWindowTest, StatusTellsWhatDiscoveryDoes) {
  DeviceListWindow& w = Open();
  const QString port = QString::number(Port);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return Activity() ==
           "Scan Range 127.0.0.200 - 127.0.0.201 on UDP port " + port + ": 2 addresses swept, pausing 5 s";
  })) << Activity().toStdString();
  QTest::mouseClick(RefreshButton(), Qt::LeftButton);
  EXPECT_TRUE(Activity().endsWith(": 0 of 2")) << Activity().toStdString();
  Arrive(Bytes({0x11, 0x22, 0x33, 0x01}), "127.0.0.9");
  Arrive(ReplyDatagram("<DISC><ID>x</ID></DISC>"), "192.168.1.51");
  Arrive(ReplyDatagram("<NOT/>"), "127.0.0.9");
  auto* ignored = Find<QLabel>("ignoredLabel");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ignored->text() == "Ignored replies: 3"; }));
  EXPECT_EQ(ignored->toolTip(), "from 192.168.1.51: 1, wrong header: 1, unreadable text: 1");
  (void)w;
}

// Without an item style sheet the style's highlight shows: the selected row's text stands
// out from its background.
TEST_F(DeviceListWindowTest, SelectedRowReadsClearly) {
  Open();
  Deliver(Device(1, "M1", "Boiler room"));
  Deliver(Device(2, "M2", "Tank north"));
  Select(0);
  List()->setFocus();
  QCoreApplication::processEvents();
  const QRect cell =
      List()->visualItemRect(List()->topLevelItem(0)).intersected(List()->visualRect(List()->model()->index(0, 1)));
  const QImage image = List()->viewport()->grab(cell).toImage();
  // The commonest colour is the background, the one furthest from it the text.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = counts.begin()->first;
  for (const auto& [rgb, n] : counts)
    if (n > counts[background]) background = rgb;
  int contrast = 0;
  for (const auto& [rgb, n] : counts) contrast = std::max(contrast, std::abs(qGray(rgb) - qGray(background)));
  EXPECT_NE(QColor(background), List()->palette().color(QPalette::Base)) << "the selection is not drawn";
  EXPECT_GE(contrast, 100) << "text on the selected row cannot be read";
}

// Reply From shows where each reply came from; a device that reports another address is
// marked, with both addresses in the tool tip. Last Seen follows every reply.
TEST_F(DeviceListWindowTest, ReplyFromAndLastSeen) {
  Open();
  Deliver(Device(1, "M1", "Roof", "127.0.0.6", "10.0.0.99"));
  Deliver(Device(1, "M2", "Hall", "127.0.0.2", "127.0.0.2"));
  QTreeWidgetItem* roof = List()->topLevelItem(0);
  QTreeWidgetItem* hall = List()->topLevelItem(1);
  EXPECT_EQ(roof->text(3), "10.0.0.99");
  EXPECT_EQ(roof->text(4), "127.0.0.6");
  EXPECT_EQ(roof->text(5), "13:05:09");
  EXPECT_FALSE(roof->icon(4).isNull());
  EXPECT_EQ(roof->toolTip(4),
            "The device reports 10.0.0.99, but its reply came from 127.0.0.6. The commands go to "
            "127.0.0.6.");
  EXPECT_TRUE(hall->icon(4).isNull());
  EXPECT_EQ(hall->toolTip(4), "");
  // The device answers again, now from where it says it is.
  Clock.AdvanceSeconds(7);
  Deliver(Device(1, "M1", "Roof", "10.0.0.99", "10.0.0.99"));
  EXPECT_EQ(roof->text(4), "10.0.0.99");
  EXPECT_EQ(roof->text(5), "13:05:16");
  EXPECT_TRUE(roof->icon(4).isNull());
  EXPECT_EQ(roof->text(1), "Roof");
}

// A device silent for three request periods is greyed, not removed; a reply brings it
// back.
TEST_F(DeviceListWindowTest, SilentDevicesAreGreyedNotRemoved) {
  DeviceListWindow& w = Open();
  Deliver(Device(1, "M1", "Roof"));
  Deliver(Device(1, "M2", "Hall"));
  const int period = w.Pass()->RequestPeriodMs();
  EXPECT_EQ(period, 3 * DiscoveryPass::SweepTickMs + DiscoveryPass::RepeatIntervalMs);
  QTreeWidgetItem* roof = List()->topLevelItem(0);
  const auto greyed = [&](QTreeWidgetItem* row) {
    return row->foreground(1).color() == List()->palette().color(QPalette::Disabled, QPalette::Text);
  };
  Clock.AdvanceSeconds(3 * period / 1000.0 - 1);
  Deliver(Device(1, "M2", "Hall"));
  QTest::qWait(2 * DeviceListWindow::StatusRefreshMs);
  EXPECT_FALSE(greyed(roof));
  Clock.AdvanceSeconds(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return greyed(roof); }, 1000));
  EXPECT_FALSE(greyed(List()->topLevelItem(1)));
  EXPECT_EQ(roof->toolTip(5), "No reply since 13:05:09");
  EXPECT_EQ(Total(), "2");
  Deliver(Device(1, "M1", "Roof"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !greyed(roof); }, 1000));
}

// A DiscoverMode that names no mode is an error shown and logged: nothing is sent.
TEST_F(DeviceListWindowTest, UnknownModeIsAnErrorNotABroadcast) {
  WriteSettings("[Settings]\nDiscoverMode=Scan-Range\n");
  DeviceListWindow& w = Open();
  EXPECT_EQ(w.Pass(), nullptr);
  EXPECT_EQ(w.windowTitle(), "Discover");
  const QString expected = "DiscoverMode=Scan-Range in " + Dir.filePath("Discover.INI") +
                           " is not a discovery mode: give Broadcast, Multicast, Scan Subnet, Scan Range or Scan List. "
                           "Nothing is sent until it is set right.";
  EXPECT_EQ(Problems(), expected);
  ASSERT_EQ(LogLines().size(), 1);
  EXPECT_TRUE(LogLines()[0].endsWith("Error Class: EIniFileException,  Error Message: " + expected));
  QTest::mouseClick(RefreshButton(), Qt::LeftButton);  // nothing to refresh; nothing breaks
}

// A settings file that is no settings file is told once, in the window and the log, and
// Discover runs with its defaults (the mode here from the command line, over loopback).
TEST_F(DeviceListWindowTest, RefusedSettingsFileIsToldAndDefaultsRun) {
  WriteSettings(std::string(2 * 1024 * 1024, 'x'));
  Interfaces.Interfaces = {{.Name = "sim0", .Address = 0x7F000501, .PrefixLength = 30}};
  FolderNotice = "Discover's folder cannot be written: settings are kept in /x, log and error files in /y";
  DeviceListWindow& w = Open({"/S"});
  ASSERT_NE(w.Pass(), nullptr);
  EXPECT_TRUE(w.Pass()->IsOpen());
  const QStringList problems = Problems().split('\n');
  ASSERT_EQ(problems.size(), 2) << Problems().toStdString();
  EXPECT_EQ(problems[0], QString::fromStdString(FolderNotice));
  EXPECT_TRUE(problems[1].startsWith("Unable to read " + Dir.filePath("Discover.INI") + ": 2097152 bytes"))
      << problems[1].toStdString();
  const QStringList log = LogLines();
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(log[0].endsWith("Error Class: Notice,  Error Message: " + QString::fromStdString(FolderNotice)));
  EXPECT_TRUE(log[1].contains("Error Class: EIniFileException,  Error Message: Unable to read "));
}

// Scan Subnet with no interface says why nothing is swept, and finds the subnet once an
// interface comes up.
TEST_F(DeviceListWindowTest, ScanSubnetWithoutInterfacesSaysSo) {
  DeviceListWindow& w = Open({"/S"});
  EXPECT_TRUE(Problems().startsWith("Scan Subnet has no subnet to sweep")) << Problems().toStdString();
  EXPECT_EQ(LogLines().size(), 1);
  Interfaces.Interfaces = {{.Name = "sim0", .Address = 0x7F000501, .PrefixLength = 30}};
  QTest::mouseClick(RefreshButton(), Qt::LeftButton);  // the next round asks again
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Pass()->Activity().Total == 2; }));
  EXPECT_EQ(Problems(), "");
}

// The help: every context the window, its menus and its dialogs carry has its place in
// the compiled-in pages, and every context of the table is carried by something.
TEST_F(DeviceListWindowTest, EveryHelpContextHasItsPlaceInThePages) {
  Open();
  Trigger("helpContentsAction");
  auto* help = Find<helpview::HelpWindow>("helpWindow");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->CurrentTarget(), "index.html");
  EXPECT_EQ(help->windowTitle(), "Discover Help - Discover help");
  const helpview::HelpIndex& index = help->Index();
  ASSERT_FALSE(index.Pages().empty()) << "no pages compiled in";
  EXPECT_EQ(helpview::CheckHelp(index), std::vector<std::string>{});

  // The Properties window and the About box are made when asked for, without an owner.
  PropertiesWindow properties(Device(1, "M1", "Pump house"));
  AboutDialog about;
  ExpectEveryHelpContextHasItsPlace(index, {Window.get(), &properties, &about});
}

TEST_F(DeviceListWindowTest, F1OpensThePlaceOfWhatHasTheKeyboard) {
  Open();
  Deliver(Device(1, "M1", "Pump house"));
  Select(0);
  auto help = [this] { return Find<helpview::HelpWindow>("helpWindow")->CurrentTarget(); };
  QTest::keyClick(List(), Qt::Key_F1);
  EXPECT_EQ(help(), "device-list.html#ctx-deviceTable");
  QTest::keyClick(Filter(), Qt::Key_F1);
  EXPECT_EQ(help(), "device-list.html#ctx-typeFilter");
  QTest::keyClick(RefreshButton(), Qt::Key_F1);
  EXPECT_EQ(help(), "device-list.html#ctx-refresh");
  QTest::keyClick(Find<QLabel>("supportNote"), Qt::Key_F1);  // nothing of its own: the window's
  EXPECT_EQ(help(), "device-list.html#ctx-deviceList");

  // An item of the open device menu.
  auto* menu = Find<QMenu>("deviceMenu");
  menu->popup(Window->mapToGlobal(QPoint(10, 10)));
  menu->setActiveAction(Find<QAction>("telnetAction"));
  QTest::keyClick(menu, Qt::Key_F1);
  EXPECT_EQ(help(), "launching-tools.html#ctx-telnet");
  menu->close();

  // The Properties window is modal: help asked for there opens all the same.
  QString fromProperties;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    QTest::keyClick(dialog->findChild<QLineEdit*>("nameEdit"), Qt::Key_F1);
    fromProperties = help();
    dialog->close();
  });
  Trigger("propertiesAction");
  EXPECT_EQ(fromProperties, "properties.html#ctx-properties");
}

TEST_F(DeviceListWindowTest, AboutBoxShowsTheBuildAndOpensTheHelp) {
  Open();
  QString version;
  bool linkShown = false;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
    if (!about) return;
    version = about->findChild<QLabel*>("version")->text();
    auto* link = about->findChild<QLabel*>("helpLink");
    linkShown = link && link->isVisible();
    emit link->linkActivated("help");
  });
  Trigger("aboutAction");
  EXPECT_EQ(version, "version " SNT_VERSION);
  EXPECT_TRUE(linkShown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the box closed
  auto* help = Find<helpview::HelpWindow>("helpWindow");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->CurrentTarget(), "index.html");
}
