#pragma once
// MainWindow: the monitor's main window. It shows the traffic model in the sensor list,
// the device tree and the log pane, and carries the commands: connect and close
// receiver links, Clear All, By Entry, history, export, help and about. The core
// (TrafficCore) decides; the window shows what it is told through TrafficView.
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "traffic/links/ReceiverLink.h"
#include "traffic/core/TrafficView.h"
#include "traffic/core/TrafficModel.h"
#include "toolkit/DateTime.h"
#include "toolkit/Clock.h"
#include "toolkit/Paths.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QSplitter;
class QTreeView;
class QTreeWidget;

namespace traffic {

class DeviceTree;
class SensorListModel;
class SensorSortProxy;
class TrafficCore;
class TrafficSettings;
class AboutDialog;
class SerialDialog;
class TcpDialog;
class ExportDialog;
class HistoryWindow;

// Where the window finds its files, its clock, its model and its command line.
struct MainWindowSetup {
  std::string ProgramPath;             // settings, log and help files derive from it
  TrafficModel* Model = nullptr;      // the program's one model; lives longer than the window
  const toolkit::Clock* Clock = nullptr;       // "now" for the core, the log pane and the log file
  std::vector<std::string> Arguments;  // the command line without the program name
};

class MainWindow : public QMainWindow, public TrafficView {
  Q_OBJECT
 public:
  static constexpr int DefaultExpiryMs = 1000;

  explicit MainWindow(const MainWindowSetup& setup, QWidget* parent = nullptr);
  ~MainWindow() override;

  // ---- TrafficView ----
  void AddLogLine(const std::string& msg) override;
  void AddEntryNode(uint8_t entry) override;
  void AddRepeaterNode(uint8_t repeater) override;
  void AddSensorRow(uint16_t sensor) override;
  void AddSensorEntryNode(uint16_t sensor, uint8_t entry) override;
  void AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) override;
  void ShowSensor(const SensorShow& show) override;
  void SetCountCaption(uint32_t readCount) override;
  void SetExpiryPeriod(int milliseconds) override;
  void EnableByEntry() override;
  void BeginAgeing() override;
  void ShowAge(uint16_t sensor, int32_t age, bool runAvgChanged) override;
  void EndAgeing() override;

  // ---- commands ----
  void LinkStateChanged(ReceiverLink& link, LinkState state);
  void RebuildIpMenu();
  void mniSerialClick();
  void mniTcpIpClick();
  void mnIPMenuClick(QAction* item);
  void mniCloseClick(QObject* sender);
  void mniClearAllClick();
  void mniByEntryClick();
  void mniLogClick();
  void lvDevColumnClick(int column);
  void pmiHistClick();
  void mniExportSerNoClick();
  void pmiPrint1Click();
  void pmiClear1Click();
  void pmiSelectAll1Click();
  void pmiCopyClick();
  void miContentsClick();
  void miTopicSearchClick();
  void miAboutClick();
  void tmrExpireTimer();
  void tmrLogTimer();
  // Prints the whole log pane as one job titled "Traffic Log hh:nn:ss".
  void PrintLog(QPrinter& printer);

  // Shows pending list rows, captions and log lines now (they are otherwise shown
  // at most FlushIntervalMs later).
  void FlushDisplay();
  // The log pane's lines, newest first (pending ones included).
  QStringList LogLines();

  // ---- state for the program and its tests ----
  TrafficCore& Core() { return *core_; }
  DeviceTree& DevTree() { return *devTree_; }
  SensorListModel& SensorList() { return *listModel_; }
  SensorSortProxy& SensorSort() { return *sortProxy_; }
  const std::vector<std::unique_ptr<ReceiverLink>>& Links() const { return links_; }
  const std::string& LogFileName() const { return logFileName_; }
  const std::string& HelpFile() const { return helpFile_; }
  QString StatusText() const;

  // Dialog steps; when unset the window's own connection dialogs ask (tests answer
  // here instead).
  std::function<std::optional<TcpChoice>()> AskTcpAddress;
  std::function<std::optional<SerialChoice>()> AskSerialPort;
  // Shows a modal dialog (history, export, about); tests replace it to skip the wait.
  std::function<void(QDialog&)> ShowModal;

  // Controls and menu items, named as the monitor's users and help know them.
  QTreeView* lvDev;
  QTreeWidget* tvDev;
  QPlainTextEdit* reLog;
  QSplitter* Splitter1;
  QSplitter* Splitter2;
  QLabel* StatusBar1;
  QMenu* miFile;
  QAction* mniExportSerNo;
  QAction* miExit;
  QMenu* Edit1;
  QAction* mniClearAll;
  QMenu* mniView;
  QAction* mniLog;
  QAction* mniByEntry;
  QMenu* miConn;
  QMenu* mniOpen1;
  QAction* mniSerial;
  QMenu* mniTcpIp;
  QAction* mnSelectTCPIP;
  QAction* mnDefault;
  QMenu* mniClose;
  QMenu* miHelp;
  QAction* miContents;
  QAction* miTopicSearch;
  QAction* miAbout;
  QMenu* pmLog;
  QAction* pmiPrint1;
  QAction* pmiClear1;
  QAction* pmiSelectAll1;
  QAction* pmiCopy;
  QMenu* pmLvDev;
  QAction* pmiClear;
  QAction* pmiHist;
  QTimer* tmrExpire;
  QTimer* tmrLog;

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose

 private:
  void BuildWidgets();
  void BuildMenus();
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildViewMenu();
  void BuildConnectMenu();
  void BuildHelpMenu();
  void BuildPopupMenus();
  void FormCreate(const MainWindowSetup& setup);
  void ReadSettings();
  void StartLogTimer(int logRateSec);
  void WriteTableSizes();
  void OpenCommandLineLinks(const std::vector<std::string>& arguments);
  ReceiverLink& AdoptLink(std::unique_ptr<ReceiverLink> link);
  void DropLink(ReceiverLink& link);
  std::optional<TcpChoice> AskTcp();
  std::optional<SerialChoice> AskSerial();
  void OpenTcpLink(const std::string& host, int port);
  void RenumberCloseItems();
  ReceiverLink* LinkOfItem(QAction* item) const;
  void lvDevSelectItem();
  void FlushLog();
  void ShowHelpPlaceholder(const QString& what);
  std::string LogTime() const;

  const toolkit::Clock& clock_;
  TrafficModel& model_;
  std::string programPath_;
  std::string helpFile_;
  std::string logFileName_;
  std::unique_ptr<TrafficSettings> settings_;
  std::unique_ptr<TrafficCore> core_;
  std::unique_ptr<DeviceTree> devTree_;
  SensorListModel* listModel_;
  SensorSortProxy* sortProxy_;
  std::vector<std::unique_ptr<ReceiverLink>> links_;
  QStringList pendingLog_;  // newest last; shown at the next flush
  int logLineCount_ = 0;
  QTimer logFlush_;

  AboutDialog* frmAbout_ = nullptr;
  HistoryWindow* frmHist_ = nullptr;
  TcpDialog* frmConnTcp_ = nullptr;
  SerialDialog* frmConnSer_ = nullptr;
  ExportDialog* frmExport_ = nullptr;
};

}  // namespace traffic
