// The device list window, offscreen: records arrive as the pass posts them. The window
// runs in "Scan Range" mode over 127.0.0.200..202, so every request stays on loopback.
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
#include "discover/PropertiesWindow.h"
#include "discover/Launcher.h"
#include "discover/DiscoveryPass.h"
#include "toolkit/Text.h"
#include "toolkit/ErrorLog.h"

using namespace discover;

namespace {

constexpr char RangeSettings[] =
    "[Settings]\nDiscoverMode=Scan Range\nStartIPRange=127.0.0.200\nEndIPRange=127.0.0.202\n";

struct TLaunch {
  QString Program;  // "url" for an opened address
  QStringList Args;
};

class TRecordingLauncher : public TLauncher {
 public:
  QString OpenUrl(const QString& url) override {
    Launches.push_back({"url", {url}});
    return Failure;
  }
  QString StartProgram(const QString& program, const QStringList& arguments) override {
    Launches.push_back({program, arguments});
    return Failure;
  }
  std::vector<TLaunch> Launches;
  QString Failure;  // empty: every start succeeds
};

DeviceRecord Device(uint8_t type, const std::string& mac, const std::string& name,
                  const std::string& remoteIP = "10.0.0.5", const std::string& ip = "192.168.1.9") {
  DeviceRecord rec;
  rec.Type = static_cast<DeviceType>(type);
  toolkit::SetField(rec.MacAddress, MacAddressWidth, mac);
  toolkit::SetField(rec.Name, NameWidth, name);
  toolkit::SetField(rec.IpAddress, AddressWidth, ip);
  toolkit::SetField(rec.RemoteIpAddress, AddressWidth, remoteIP);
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

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

  void WriteSettings(const std::string& text) {
    QFile f(Dir.filePath("Discover.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }

  // A window over the settings written so far, with its sweep done so that nothing
  // more is sent on its own for 5 s.
  TfrmMain& Open(std::vector<std::string> args = {}) {
    QFile settings(Dir.filePath("Discover.INI"));
    if (!settings.exists()) WriteSettings(RangeSettings);
    args.push_back("/P" + std::to_string(Port));
    TMainOptions options;
    options.Args = args;
    options.SettingsFile = Dir.filePath("Discover.INI").toStdString();
    options.ProgramDir = Dir.path().toStdString();
    options.Launcher = &Launcher;
    options.ErrorLog = &Log;
    Window = std::make_unique<TfrmMain>(options);
    Window->show();
    if (Window->Pass() && Window->Pass()->IsOpen()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Pass()->TimerInterval() == TfrmMain::PassInterval; }));
    }
    return *Window;
  }

  // As the pass delivers a record: a posted event, handled by the event loop.
  void Deliver(const DeviceRecord& rec) {
    QCoreApplication::postEvent(Window.get(), new TUDPDiscRespEvent(WM_UDPDISCRESP, rec));
    QCoreApplication::sendPostedEvents(Window.get(), WM_UDPDISCRESP);
  }

  void Select(int row) { Window->lvFound->setCurrentItem(Window->lvFound->topLevelItem(row)); }

  void ClickHeader(int column) {
    QHeaderView* header = Window->lvFound->header();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  QTemporaryDir Dir;
  const quint16 Port = FreeUdpPort();
  TRecordingLauncher Launcher;
  toolkit::ErrorLog Log{Dir.filePath("Discover.err").toStdString()};
  std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(MainWindow, LayoutTextsAndCaption) {
  TfrmMain& w = Open();
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Range");
  QStringList filter;
  for (int i = 0; i < w.cbListBy->count(); ++i) filter << w.cbListBy->itemText(i);
  EXPECT_EQ(filter, (QStringList{"All", "Krelo Manager", "Tessar Manager", "Applications",
                                 "Ethernet Krelo Repeater"}));
  EXPECT_EQ(w.cbListBy->currentText(), "All");
  EXPECT_TRUE(w.cbListBy->isEditable());
  QStringList columns;
  for (int c = 0; c < w.lvFound->columnCount(); ++c) columns << w.lvFound->headerItem()->text(c);
  EXPECT_EQ(columns, (QStringList{"Type", "Name", "Serial No", "IP Address"}));
  EXPECT_EQ(w.lvFound->columnWidth(0), 38);
  EXPECT_EQ(w.lvFound->columnWidth(1), 150);
  EXPECT_EQ(w.Label1->text(), "View by Type:");
  EXPECT_EQ(w.Label2->text(), "Total:");
  EXPECT_EQ(w.lbTotal->text(), "0");
  EXPECT_EQ(w.btnReaquire->text(), "Refresh");
  EXPECT_EQ(w.Label3->text(), "Supports Krelo Manager v2.6 or greater.");
  EXPECT_FALSE(w.GroupBox->isAncestorOf(w.Label3));
  EXPECT_TRUE(w.GroupBox->isAncestorOf(w.lvFound));
  QStringList menu;
  for (QAction* a : w.pmOptions->actions()) menu << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(menu, (QStringList{"Browse", "HyperTerminal", "Telnet", "Traffic", "-", "Properties"}));
  // No Traffic program in the folder: no "Traffic" item.
  EXPECT_FALSE(w.pmTraffic->isVisible());
  EXPECT_EQ(w.Pass()->Mode(), DiscoveryMode::ScanRange);
  EXPECT_EQ(w.Pass()->RangeStart(), 0x7F0000C8u);
  EXPECT_EQ(w.Pass()->RangeEnd(), 0x7F0000CAu);
  EXPECT_EQ(w.Pass()->ListenerCount(), 1);
  EXPECT_EQ(w.Pass()->Interval(), 5000);
  EXPECT_FALSE(QFile::exists(Dir.filePath("Discover.err")));
}

TEST_F(MainWindow, TrafficItemOnlyWithATrafficProgramBeside) {
  QFile traffic(Dir.filePath("Traffic"));
  ASSERT_TRUE(traffic.open(QIODevice::WriteOnly));
  traffic.close();
  TfrmMain& w = Open();
  EXPECT_FALSE(w.pmTraffic->isVisible());  // a file that cannot run is no program
  Window.reset();
  traffic.setPermissions(traffic.permissions() | QFileDevice::ExeOwner);
  EXPECT_TRUE(Open().pmTraffic->isVisible());
}

TEST_F(MainWindow, CommandLineOverridesTheSettingsMode) {
  TfrmMain& w = Open({"/s"});
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Subnet");
  EXPECT_EQ(w.Pass()->Mode(), DiscoveryMode::ScanSubnet);
  EXPECT_EQ(w.Pass()->RangeStart(), 0u);  // the range belongs to Scan Range only
  EXPECT_EQ(w.Setup().Port, Port);
}

TEST_F(MainWindow, MergesByMacKeepingTheFirstRowTexts) {
  TfrmMain& w = Open();
  Deliver(Device(1, "M1", "first", "10.0.0.5"));
  Deliver(Device(2, "M2", "other"));
  Deliver(Device(1, "M1", "second", "10.0.0.6"));
  ASSERT_EQ(w.lvFound->topLevelItemCount(), 2);
  EXPECT_EQ(w.lbTotal->text(), "2");
  EXPECT_EQ(RowTexts(w.lvFound, 1), (QStringList{"first", "other"}));
  EXPECT_EQ(w.lvFound->topLevelItem(0)->text(0), "KM");
  EXPECT_EQ(w.lvFound->topLevelItem(0)->text(2), "M1");
  EXPECT_EQ(w.lvFound->topLevelItem(0)->text(3), "192.168.1.9");
  // The commands use the newer record.
  Select(0);
  w.pmBrowseClick();
  ASSERT_EQ(Launcher.Launches.size(), 1u);
  EXPECT_EQ(Launcher.Launches[0].Args, QStringList{"http://10.0.0.6:8080"});
  // Devices without a Mac are taken for one.
  Deliver(Device(3, "", "a"));
  Deliver(Device(4, "", "b"));
  EXPECT_EQ(w.lbTotal->text(), "3");
}

TEST_F(MainWindow, FilterRefreshAndTypedText) {
  TfrmMain& w = Open();
  Deliver(Device(1, "M1", "km"));
  const uint16_t seq = w.Pass()->SeqNo();
  w.cbListBy->setCurrentIndex(2);  // "Tessar Manager"
  EXPECT_EQ(w.lbTotal->text(), "0");
  EXPECT_EQ(w.lvFound->topLevelItemCount(), 0);
  EXPECT_EQ(w.Pass()->SeqNo(), static_cast<uint16_t>(seq + 1));  // one request at once
  Deliver(Device(1, "M1", "km"));
  Deliver(Device(2, "M2", "tm"));
  Deliver(Device(5, "M5", "dv"));
  EXPECT_EQ(RowTexts(w.lvFound, 1), QStringList{"tm"});

  QTest::mouseClick(w.btnReaquire, Qt::LeftButton);
  EXPECT_EQ(w.lvFound->topLevelItemCount(), 0);
  EXPECT_EQ(w.Devices().Count(), 0u);
  EXPECT_EQ(w.Pass()->SeqNo(), static_cast<uint16_t>(seq + 2));

  // Text of the user's own selects no type: every reply is ignored.
  w.cbListBy->setEditText("Tessar");
  Deliver(Device(2, "M2", "tm"));
  EXPECT_EQ(w.lvFound->topLevelItemCount(), 0);
  // Typed (or completed) to an item's whole text: that item's type is shown.
  w.cbListBy->setEditText("Tessar Manager");
  Deliver(Device(1, "M1", "km"));
  Deliver(Device(2, "M2", "tm"));
  EXPECT_EQ(RowTexts(w.lvFound, 1), QStringList{"tm"});
  w.cbListBy->setCurrentIndex(0);
  Deliver(Device(2, "M2", "tm"));
  Deliver(Device(4, "M4", "ekr"));
  EXPECT_EQ(w.lbTotal->text(), "2");
}

TEST_F(MainWindow, SortsAsTextAscendingOnEveryClick) {
  TfrmMain& w = Open();
  Deliver(Device(1, "M1", "b", "10.0.0.1", "192.168.1.9"));
  Deliver(Device(2, "M2", "_x", "10.0.0.2", "192.168.1.10"));
  Deliver(Device(1, "M3", "A", "10.0.0.3", "192.168.1.100"));
  ClickHeader(1);
  EXPECT_EQ(w.SortColumn(), 1);
  // Only a..z fold: 'A' and 'b' come before '_' (0x5F).
  EXPECT_EQ(RowTexts(w.lvFound, 1), (QStringList{"A", "b", "_x"}));
  ClickHeader(1);
  EXPECT_EQ(RowTexts(w.lvFound, 1), (QStringList{"A", "b", "_x"}));
  ClickHeader(3);
  EXPECT_EQ(RowTexts(w.lvFound, 3), (QStringList{"192.168.1.10", "192.168.1.100", "192.168.1.9"}));
  ClickHeader(0);
  EXPECT_EQ(RowTexts(w.lvFound, 0), (QStringList{"KM", "KM", "TM"}));
  // A later row is appended unsorted.
  Deliver(Device(1, "M0", "0"));
  EXPECT_EQ(RowTexts(w.lvFound, 1).last(), "0");

  // After sorting, a row still opens its own device.
  ClickHeader(1);
  EXPECT_EQ(RowTexts(w.lvFound, 1).first(), "0");
  Select(2);  // "b", sent from 10.0.0.1
  w.pmBrowseClick();
  ASSERT_EQ(Launcher.Launches.size(), 1u);
  EXPECT_EQ(Launcher.Launches[0].Args, QStringList{"http://10.0.0.1:8080"});
}

TEST_F(MainWindow, LaunchCommandsAsArgumentLists) {
  WriteSettings(std::string(RangeSettings) + "[Tools]\nHyperTerminal=my-term --title \"%IP% port\" /t %IP%:%PORT%\n");
  QFile traffic(Dir.filePath("Traffic"));
  ASSERT_TRUE(traffic.open(QIODevice::WriteOnly));
  traffic.setPermissions(traffic.permissions() | QFileDevice::ExeOwner);
  traffic.close();
  TfrmMain& w = Open();

  // Nothing selected: nothing starts.
  w.pmBrowseClick();
  w.pmTelnetClick();
  w.pmTrafficClick();
  EXPECT_TRUE(Launcher.Launches.empty());

  DeviceRecord rec = Device(1, "M1", "Hall; rm -rf ~", "10.0.0.5");
  rec.HttpPort = 80;
  Deliver(rec);
  Select(0);
  w.pmBrowseClick();
  w.pmTelnetClick();
  w.pmHyperTerminalClick();
  w.pmTrafficClick();
  const QPoint row = w.lvFound->visualItemRect(w.lvFound->topLevelItem(0)).center();
  QTest::mouseClick(w.lvFound->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(w.lvFound->viewport(), Qt::LeftButton, {}, row);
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

TEST_F(MainWindow, AProgramThatCannotStartIsLoggedNotShown) {
  TfrmMain& w = Open();
  Deliver(Device(1, "M1", "x"));
  Select(0);
  Launcher.Failure = "No such file or directory";
  w.pmTelnetClick();
  w.pmBrowseClick();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const QString log = ReadFile(Dir.filePath("Discover.err"));
  EXPECT_TRUE(log.contains("Error Class: ELaunchError,  Error Message: Unable to start x-terminal-emulator: "
                           "No such file or directory\r\n"))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Error Message: Unable to open http://10.0.0.5:8080: No such file or directory\r\n"));
  EXPECT_EQ(log.count("\r\n"), 2);
}

TEST_F(MainWindow, PropertiesOfTheSelectedRow) {
  TfrmMain& w = Open();
  DeviceRecord rec = Device(4, "M4", "Repeater 4");
  rec.UdpPort = 6768;
  Deliver(rec);
  Select(0);
  QStringList seen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrmProperties*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (QLineEdit* e : dialog->Edits()) seen << e->text();
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  });
  w.pmPropertiesClick();
  EXPECT_EQ(seen, (QStringList{"Ethernet Krelo Repeater", "Repeater 4", "M4", "192.168.1.9", "10.0.0.5",
                               "10001", "na", "6768", "0", "na", " ", " "}));
}

TEST_F(MainWindow, RecordsFromThePassMakeRows) {
  TResponder device(Port);
  ASSERT_TRUE(device.Listen("127.0.0.201"));
  device.Reply = ReplyDatagram("<DISC><ID>Tank</ID><Type>TM</Type><Mac>00-B2</Mac><HP>80</HP></DISC>");
  Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window->lbTotal->text() == "1"; }, 3000));
  EXPECT_EQ(RowTexts(Window->lvFound, 1), QStringList{"Tank"});
  Select(0);
  Window->pmBrowseClick();
  ASSERT_EQ(Launcher.Launches.size(), 1u);
  EXPECT_EQ(Launcher.Launches[0].Args, QStringList{"http://127.0.0.201"});  // the sender
}

TEST_F(MainWindow, PortThatCannotBeBoundIsLoggedAndTheWindowOpens) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::DontShareAddress));
  {
    QFile log(Dir.filePath("Discover.err"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("older line\r\n");
  }
  TfrmMain& w = Open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "Discover - Scan Range");
  ASSERT_NE(w.Pass(), nullptr);
  EXPECT_FALSE(w.Pass()->IsOpen());
  EXPECT_EQ(w.Pass()->ListenerCount(), 0);  // the steps after the failing one are skipped
  const QString log = ReadFile(Dir.filePath("Discover.err"));
  EXPECT_TRUE(log.startsWith("older line\r\n"));
  EXPECT_TRUE(log.contains(",  Error Class: EUDPError,  Error Message: ")) << log.toStdString();
  QTest::mouseClick(w.btnReaquire, Qt::LeftButton);  // the pass refuses; nothing breaks
  EXPECT_EQ(w.Pass()->SeqNo(), 0);
}
