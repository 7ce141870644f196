#pragma once
// A real main window in a temporary program folder, with a manual clock, its own model
// and a recording error reporter, plus helpers that find its widgets by name, make
// reading lines and wait on the event loop.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "RecordingErrors.h"

#include "traffic/core/Decoder.h"
#include "traffic/core/TrafficCore.h"
#include "traffic/DeviceTreeBatch.h"
#include "traffic/LogPane.h"
#include "traffic/MainWindow.h"
#include "traffic/SensorListModel.h"
#include "traffic/SensorSortProxy.h"
#include "traffic/WindowDialogs.h"
#include "traffic/links/LinkList.h"
#include "toolkit/AppFolders.h"
#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"
#include "toolkit/Paths.h"

namespace windowtest {

// Waits, running the event loop, until cond holds; false after timeoutMs.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

// Runs act on the next modal widget as soon as one is shown.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    poll->stop();
    poll->deleteLater();
    act(modal);
  });
  poll->start();
}

// A reading line: type code, serial number (layout 0: bytes 1..4 little-endian), the
// checked CRC, then an optional suffix such as ",1,Hall,Tank".
inline std::string MakeLine(uint8_t type, uint32_t serial, const std::string& suffix = "", uint8_t data = 0) {
  uint8_t p[14] = {type,
                   static_cast<uint8_t>(serial),
                   static_cast<uint8_t>(serial >> 8),
                   static_cast<uint8_t>(serial >> 16),
                   static_cast<uint8_t>(serial >> 24),
                   data};
  const uint16_t check = static_cast<uint16_t>(~traffic::Crc16(std::span<const uint8_t>(p, 11)));
  p[11] = static_cast<uint8_t>(check & 0xFF);
  p[12] = static_cast<uint8_t>(check >> 8);
  static const char* hex = "0123456789ABCDEF";
  std::string line;
  for (uint8_t b : p) {
    line += hex[b >> 4];
    line += hex[b & 15];
  }
  return line + suffix;
}

// Answers in place of the window's dialogs; each answer is unset until a test sets it,
// and an unset one fails the test that reaches it.
class FakeDialogs : public traffic::WindowDialogs {
 public:
  std::function<std::optional<traffic::TcpChoice>()> Tcp;
  std::function<std::optional<traffic::SerialChoice>()> Serial;
  std::function<void(QDialog&)> Modal;
  std::function<std::optional<std::string>()> CaptureToOpen;
  std::function<std::optional<std::string>()> CaptureToRecord;
  std::function<bool()> CloseLinks;
  std::function<std::optional<std::string>()> ReportFile;

  std::optional<traffic::TcpChoice> AskTcpEndpoint() override {
    if (!Tcp) ADD_FAILURE() << "TCP/IP dialog not expected";
    return Tcp ? Tcp() : std::nullopt;
  }
  std::optional<traffic::SerialChoice> AskSerialPort() override {
    if (!Serial) ADD_FAILURE() << "Serial dialog not expected";
    return Serial ? Serial() : std::nullopt;
  }
  std::optional<std::string> AskCaptureToOpen() override {
    if (!CaptureToOpen) ADD_FAILURE() << "Open Capture dialog not expected";
    return CaptureToOpen ? CaptureToOpen() : std::nullopt;
  }
  std::optional<std::string> AskCaptureToRecord() override {
    if (!CaptureToRecord) ADD_FAILURE() << "Record dialog not expected";
    return CaptureToRecord ? CaptureToRecord() : std::nullopt;
  }
  std::optional<std::string> AskReportFile() override {
    if (!ReportFile) ADD_FAILURE() << "Report dialog not expected";
    return ReportFile ? ReportFile() : std::nullopt;
  }
  bool ConfirmClosingLinks() override {
    if (!CloseLinks) ADD_FAILURE() << "question about closing links not expected";
    return CloseLinks && CloseLinks();
  }
  void ShowModal(QDialog& dialog) override {
    if (!Modal) ADD_FAILURE() << "modal window not expected";
    if (Modal) Modal(dialog);
  }
};

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override {
    testers.clear();
    frm.reset();
  }

  std::string Folder() const { return dir.path().toStdString() + "/"; }
  std::string ProgramPath() const { return Folder() + "Traffic"; }
  std::string IniPath() const { return Folder() + "Traffic.INI"; }

  void WriteIni(const std::string& text) {
    QFile f(QString::fromStdString(IniPath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }

  void Start(const std::vector<std::string>& args = {}) {
    traffic::MainWindowSetup setup;
    setup.ProgramPath = ProgramPath();
    setup.Model = model.get();
    setup.Clock = &clock;
    setup.Arguments = args;
    setup.Errors = &errors;
    setup.Folders = folders;
    frm = std::make_unique<traffic::MainWindow>(setup);
    frm->SetDialogs(&dialogs);
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    testers.push_back(std::make_unique<QAbstractItemModelTester>(&ListModel(), Mode::Fatal));
    testers.push_back(std::make_unique<QAbstractItemModelTester>(List().model(), Mode::Fatal));
    testers.push_back(std::make_unique<QAbstractItemModelTester>(Tree().model(), Mode::Fatal));
  }

  // The window's parts, found by their names.
  template <typename T>
  T& Part(const char* name) const {
    T* part = frm->findChild<T*>(name);
    if (!part) throw std::runtime_error(std::string("no part named ") + name);
    return *part;
  }
  QTreeView& List() const { return Part<QTreeView>("sensorList"); }
  traffic::SensorListModel& ListModel() const { return Part<traffic::SensorListModel>("sensorListModel"); }
  traffic::SensorSortProxy& Sorting() const { return Part<traffic::SensorSortProxy>("sensorSortProxy"); }
  QTreeView& Tree() const { return Part<QTreeView>("deviceTree"); }
  // A node of the device tree by its rows from the top.
  QModelIndex TreeNode(std::initializer_list<int> rows) const {
    QModelIndex node;
    for (const int row : rows) node = Tree().model()->index(row, 0, node);
    return node;
  }
  traffic::LogPane& Log() const { return Part<traffic::LogPane>("logPane"); }
  traffic::LinkList& Links() const { return Part<traffic::LinkList>("links"); }
  QAction& Action(const char* name) const { return Part<QAction>(name); }
  QMenu& Menu(const char* name) const { return Part<QMenu>(name); }
  QTimer& Timer(const char* name) const { return Part<QTimer>(name); }
  QString StatusText() const { return Part<QLabel>("statusText").text(); }
  QString FileStatusText() const { return Part<QLabel>("fileStatus").text(); }
  // The links' status-bar fields, left to right.
  QStringList LinkFields() const {
    QStringList texts;
    for (const QLabel* field : frm->findChildren<QLabel*>("linkStatus")) texts << field->text();
    return texts;
  }

  // Shows pending list rows, captions, tree figures and log lines now (they otherwise
  // wait for the next flush).
  void FlushDisplay() {
    ListModel().Flush();
    Part<traffic::DeviceTreeBatch>("deviceTreeBatch").Flush();
    Log().Flush();
  }
  QStringList LogLines() { return Log().Lines(); }

  // A line from the first link in the Close submenu.
  void Feed(const std::string& line) { traffic::DecodeLine(line, {traffic::EntryOrdinal(0), "Stub"}, frm->Core()); }

  // A column of the list as shown, top to bottom.
  QStringList Column(int column) {
    FlushDisplay();
    QAbstractItemModel* m = List().model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r) texts << m->index(r, column).data().toString();
    return texts;
  }

  QString Caption(int column) {
    FlushDisplay();
    return List().model()->headerData(column, Qt::Horizontal).toString();
  }

  void ShowWindow() {
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
  }

  void ClickHeader(traffic::SensorColumn clicked) {
    const int column = traffic::ColumnIndex(clicked);
    QHeaderView* header = List().header();
    QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  QTemporaryDir dir;
  std::unique_ptr<traffic::TrafficModel> model = traffic::TrafficModel::Create();
  toolkit::ManualClock clock{toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0)};
  RecordingErrors errors;
  FakeDialogs dialogs;
  toolkit::AppFolders folders;  // empty: files beside the program
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
  std::unique_ptr<traffic::MainWindow> frm;
};

}  // namespace windowtest
