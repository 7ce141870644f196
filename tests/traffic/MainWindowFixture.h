#pragma once
// A real main window in a temporary program folder, with a manual clock and its own
// model, plus helpers that make reading lines and wait on the event loop.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include "traffic/core/Decoder.h"
#include "traffic/core/TrafficCore.h"
#include "traffic/SensorListModel.h"
#include "traffic/MainWindow.h"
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
inline std::string MakeLine(uint8_t type, uint32_t serial, const std::string& suffix = "",
                            uint8_t data = 0) {
  uint8_t p[14] = {type,
                   static_cast<uint8_t>(serial),
                   static_cast<uint8_t>(serial >> 8),
                   static_cast<uint8_t>(serial >> 16),
                   static_cast<uint8_t>(serial >> 24),
                   data};
  const uint16_t check = static_cast<uint16_t>(~traffic::Crc16(p, 11));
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
    frm = std::make_unique<traffic::MainWindow>(setup);
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    testers.push_back(
        std::make_unique<QAbstractItemModelTester>(&frm->SensorList(), Mode::Fatal));
    testers.push_back(
        std::make_unique<QAbstractItemModelTester>(frm->lvDev->model(), Mode::Fatal));
  }

  // A line from the first link in the Close submenu.
  void Feed(const std::string& line) {
    traffic::DecodeLine(line, {traffic::EntryOrdinal(0), "Stub"}, frm->Core());
  }

  // A column of the list as shown, top to bottom.
  QStringList Column(int column) {
    frm->FlushDisplay();
    QAbstractItemModel* m = frm->lvDev->model();
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r) texts << m->index(r, column).data().toString();
    return texts;
  }

  QString Caption(int column) {
    frm->FlushDisplay();
    return frm->lvDev->model()->headerData(column, Qt::Horizontal).toString();
  }

  void ShowWindow() {
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
  }

  void ClickHeader(traffic::SensorColumn clicked) {
    const int column = traffic::ColumnIndex(clicked);
    QHeaderView* header = frm->lvDev->header();
    QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
              header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  QTemporaryDir dir;
  std::unique_ptr<traffic::TrafficModel> model = std::make_unique<traffic::TrafficModel>();
  toolkit::ManualClock clock{toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0)};
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
  std::unique_ptr<traffic::MainWindow> frm;
};

}  // namespace windowtest
