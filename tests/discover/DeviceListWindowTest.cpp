// The device list window, offscreen: records arrive as the pass announces them. The
// window runs in "Scan Range" mode over 127.0.0.200..202, so every request stays on
// loopback. Widgets are found by their object names, commands run through the menu.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

#include "DiscoveryFixtures.h"
#include "discover/DeviceListWindow.h"
#include "discover/DiscoveryPass.h"
#include "discover/Launcher.h"
#include "discover/PropertiesWindow.h"
#include "discover/UdpError.h"
#include "toolkit/ErrorLog.h"
#include "toolkit/Text.h"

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
  std::unique_ptr<DeviceListWindow> Window;
};

}  // namespace

TEST_F(DeviceListWindowTest, LayoutTextsAndCaption) {
  DeviceListWindow& w = Open();
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Range");
  QStringList filter;
  for (int i = 0; i < Filter()->count(); ++i) filter << Filter()->itemText(i);
  EXPECT_EQ(filter, (QStringList{"All", "Krelo Manager", "Tessar Manager", "Applications",
                                 "Ethernet Krelo Repeater"}));
  EXPECT_EQ(Filter()->currentText(), "All");
  EXPECT_TRUE(Filter()->isEditable());
  QStringList columns;
  for (int c = 0; c < List()->columnCount(); ++c) columns << List()->headerItem()->text(c);
  EXPECT_EQ(columns, (QStringList{"Type", "Name", "Serial No", "IP Address"}));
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
  DeviceListWindow& w = Open({"/s"});
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Subnet");
  EXPECT_EQ(w.Pass()->Mode(), DiscoveryMode::ScanSubnet);
  EXPECT_EQ(w.Pass()->RangeStart(), 0u);  // the range belongs to Scan Range only
  EXPECT_EQ(w.Pass()->Transport().Port(), Port);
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
  EXPECT_EQ(w.Pass()->SeqNo(), static_cast<uint16_t>(seq + 1));  // one request at once
  Deliver(Device(1, "M1", "km"));
  Deliver(Device(2, "M2", "tm"));
  Deliver(Device(5, "M5", "dv"));
  EXPECT_EQ(RowTexts(List(), 1), QStringList{"tm"});

  QTest::mouseClick(RefreshButton(), Qt::LeftButton);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_EQ(w.Pass()->SeqNo(), static_cast<uint16_t>(seq + 2));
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

TEST_F(DeviceListWindowTest, AProgramThatCannotStartIsLoggedNotShown) {
  Open();
  Deliver(Device(1, "M1", "x"));
  Select(0);
  Launcher.Failure = "No such file or directory";
  Trigger("telnetAction");
  Trigger("browseAction");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const QString log = ReadFile(Dir.filePath("Discover.err"));
  EXPECT_TRUE(log.contains("Error Class: ELaunchError,  Error Message: Unable to start x-terminal-emulator: "
                           "No such file or directory\r\n"))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Error Message: Unable to open http://10.0.0.5:8080: No such file or directory\r\n"));
  EXPECT_EQ(log.count("\r\n"), 2);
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
    for (const char* name : {"typeEdit", "nameEdit", "idEdit", "ipAddressEdit", "remoteIpAddressEdit",
                             "commandPortEdit", "httpPortEdit", "udpPortEdit", "remoteUdpPortEdit", "sensorCountEdit",
                             "locationEdit", "versionEdit"})
      seen << dialog->findChild<QLineEdit*>(name)->text();
    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  Trigger("propertiesAction");
  EXPECT_EQ(seen, (QStringList{"Ethernet Krelo Repeater", "Repeater 4", "M4", "192.168.1.9", "10.0.0.5",
                               "10001", "na", "6768", "0", "na", " ", " "}));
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
  EXPECT_TRUE(log.startsWith("older line\r\n"));
  EXPECT_TRUE(log.contains(",  Error Class: EUDPError,  Error Message: ")) << log.toStdString();
  QTest::mouseClick(RefreshButton(), Qt::LeftButton);  // the pass refuses; nothing breaks
  EXPECT_EQ(w.Pass()->SeqNo(), 0);
}

// A command or a timer tick that fails writes the error to the log, shows nothing and
// leaves the window working.
TEST_F(DeviceListWindowTest, FailingCommandsAreLoggedNotShown) {
  DeviceListWindow& w = Open();
  Deliver(Device(1, "M1", "x"));
  w.Pass()->Transport().SetAddress("device.local");  // a request to it is refused
  QTest::mouseClick(RefreshButton(), Qt::LeftButton);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  emit w.Pass()->errorOccurred(std::make_exception_ptr(UdpError("Cannot send a discovery request to 1.2.3.4:1: x.")));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const QStringList lines = ReadFile(Dir.filePath("Discover.err")).split("\r\n");
  ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
  EXPECT_TRUE(lines[0].contains(",  Error Class: EUDPError,  Error Message: Cannot send a discovery request to "
                                "'device.local': not an IPv4 address."))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(",  Error Class: EUDPError,  Error Message: Cannot send a discovery request to "
                                "1.2.3.4:1: x."))
      << lines[1].toStdString();
  Deliver(Device(1, "M1", "x"));
  EXPECT_EQ(Total(), "1");
}
