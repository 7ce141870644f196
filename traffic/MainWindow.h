#pragma once
// The monitor's main window: menus, actions, the layout of the sensor list, the device
// tree and the log pane, and the wiring between them, the receiver links and the core.
// The core (TrafficCore) decides; the presenter shows what it is told; the link list
// owns the links; dialogs return what the user chose and the window acts on it.
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/AppFolders.h"
#include "toolkit/Clock.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/ReplayClock.h"
#include "traffic/core/TrafficFiles.h"
#include "traffic/core/TrafficModel.h"
#include "traffic/core/WindowLayout.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QTreeView;

namespace helpview {
class HelpWindow;
}

namespace traffic {

class AboutDialog;
class CloseMenu;
class ColumnFitter;
class CoverageWindow;
class DeviceTree;
class ErrorReporter;
class ExportDialog;
class HistoryWindow;
class LinkList;
class LinkStatusView;
struct LineOrigin;
class LogPane;
class RatesWindow;
class RecordingControl;
class ReplayControl;
class SensorListModel;
class SensorListPane;
class SensorSortProxy;
class SilentSensorsWindow;
class TrafficCore;
class TrafficPresenter;
class TrafficSettings;
class WalkTestWindow;
struct StartSettings;
class WindowDialogs;

// Where the window finds its files, its clock, its model, its command line and where
// it reports the errors of its commands.
struct MainWindowSetup {
  std::string ProgramPath;                // settings and log files derive from it
  TrafficModel* Model = nullptr;          // the program's one model; lives longer than the window
  const toolkit::Clock* Clock = nullptr;  // "now" for the core, the log pane and the log file
  std::vector<std::string> Arguments;     // the command line without the program name
  ErrorReporter* Errors = nullptr;        // the application's error reporter
  // Where the settings and log files go (toolkit::ChooseAppFolders); empty folders:
  // beside the program.
  toolkit::AppFolders Folders;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(const MainWindowSetup& setup, QWidget* parent = nullptr);
  ~MainWindow() override;

  TrafficCore& Core() { return *core_; }
  // The window's "now": the program's clock, or the recorded time while a replay runs.
  const toolkit::Clock& Clock() const { return clock_; }
  // The run's log file ("" while logging is off).
  const std::string& LogFileName() const { return logFileName_; }
  // Puts other answers in place of the window's own dialogs (nullptr: its own again).
  void SetDialogs(WindowDialogs* dialogs);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // ---- building ----
  void BuildWidgets();
  QTreeView* BuildSensorList();
  void BuildMenus();
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildViewMenu();
  void BuildConnectMenu();
  void BuildHelpMenu();
  void BuildSensorListMenu();
  void BuildTimers();
  void Wire();

  // ---- start-up ----
  void StartUp(const std::vector<std::string>& arguments);
  void ReadSettings(const StartSettings& start);
  void StartLogTimer(int logRateSec);
  void WriteTableSizes();
  void WriteFileNotices(const StartSettings& start);
  void OpenCommandLineLinks(const std::vector<std::string>& arguments);
  void RecordFromStart(const std::vector<std::string>& arguments);

  // ---- problems the user must see ----
  // A log-pane line that opens the pane the first time.
  void ShowProblem(const std::string& text);
  // A failing file, shown once until it works again (shown), in the log pane and the
  // status bar, and written to the error file.
  void ShowFileProblem(std::exception_ptr error, bool& shown);
  // Runs a settings write; a file that refuses it is shown as a file problem.
  template <typename Write>
  void WriteSetting(Write&& write);

  // ---- commands ----
  void OpenSerialLink();
  void OpenTcpLink();
  void OpenRememberedEndpoint(QAction* item);
  void RebuildEndpointMenu(const std::vector<std::string>& endpoints);
  void ClearAll();
  void FilterByEntry();
  [[nodiscard]] bool ConfirmEntryFilter(const std::string& filter);
  std::vector<std::string> LinkDescriptions() const;
  void ShowTitle();
  void ShowLogPane(bool shown);
  void ToggleRecording(bool on);
  void OnRecordingFailed(const QString& message);
  // A failure announced by a signal, reported as a command's error.
  void ReportFailure(const QString& message);
  void OpenCapture();
  void StartReplay(const std::string& path);
  void CloseCapture();
  void CloseEveryLink();
  void ClearTablesForNewRun();
  void StartLiveTimers();
  void SortByColumn(int column);
  void SortNumbersByValue(bool byValue);
  void ShowSilentSensors();
  void ShowSilentCount(int count);
  // The sensor's row selected and in view; a Find that hides it is cleared.
  void SelectSensorRow(uint16_t sensor);
  void ShowSortIndicator();
  void CopySelectedRows();
  [[nodiscard]] WindowLayout CurrentLayout() const;
  void RestoreLayout(const WindowLayout& layout);
  void SelectSensorNode();
  void ShowHistory();
  void ShowWalkTest();
  void ShowRates();
  void ShowExport();
  void WriteReport();
  void ShowCoverage();
  void ShowAbout();
  void PrintLog();
  void ShowHelpContents();
  void SearchHelpTopics();
  void ShowContextHelp(const QString& context);
  helpview::HelpWindow& Help();
  void OnExpiryTick();
  void OnLogTick();
  // Decodes a line of a link or a replay; what became of it.
  DecodeResult OnLine(const std::string& line, const LineOrigin& origin);
  void ReportLinkError(const std::string& text);
  void OnLinkListed(const QString& description);
  void OnLinkClosed(const QString& description);
  void SetExpiryPeriod(int milliseconds);
  [[nodiscard]] uint16_t SelectedSensor() const;

  ReplayClock clock_;
  TrafficModel& model_;
  ErrorReporter& errors_;
  std::string programPath_;
  toolkit::AppFolders folders_;
  TrafficFiles files_;
  std::string logFileName_;
  int logRateSec_ = 0;
  bool paneOpenedOnError_ = false;
  bool logProblemShown_ = false;
  bool settingsProblemShown_ = false;
  bool settingsRefused_ = false;                      // the file was not read at start: never written
  QString linksCaption_ = QStringLiteral("Traffic");  // the title without the entry filter
  std::unique_ptr<TrafficSettings> settings_;
  std::unique_ptr<DeviceTree> deviceTree_;
  std::unique_ptr<TrafficCore> core_;
  std::unique_ptr<WindowDialogs> ownDialogs_;
  WindowDialogs* dialogs_ = nullptr;

  // Widgets and objects owned through their parent, the window.
  SensorListModel* listModel_ = nullptr;
  SensorSortProxy* sortProxy_ = nullptr;
  QTreeView* sensorList_ = nullptr;
  SensorListPane* listPane_ = nullptr;  // the list with its Find box
  ColumnFitter* columns_ = nullptr;
  QSplitter* listAndTree_ = nullptr;
  QSplitter* mainSplitter_ = nullptr;
  std::vector<int> logSizes_;  // the log pane's splitter sizes, kept while it is hidden
  LogPane* logPane_ = nullptr;
  QLabel* statusText_ = nullptr;
  QLabel* fileStatus_ = nullptr;
  LinkStatusView* linkStatus_ = nullptr;
  TrafficPresenter* presenter_ = nullptr;
  LinkList* links_ = nullptr;
  CloseMenu* closeLinks_ = nullptr;
  QTimer* expiryTimer_ = nullptr;
  QTimer* logTimer_ = nullptr;
  QMenu* openMenu_ = nullptr;
  QMenu* tcpMenu_ = nullptr;
  QMenu* closeMenu_ = nullptr;
  QMenu* sensorListMenu_ = nullptr;
  QAction* logPaneAction_ = nullptr;
  QAction* byEntryAction_ = nullptr;
  QAction* naturalSortAction_ = nullptr;
  QLabel* silentStatus_ = nullptr;
  SilentSensorsWindow* silentWindow_ = nullptr;  // made when first asked for
  QAction* recordAction_ = nullptr;
  QLabel* recordStatus_ = nullptr;
  RecordingControl* recording_ = nullptr;
  ReplayControl* replay_ = nullptr;
  AboutDialog* about_ = nullptr;
  HistoryWindow* history_ = nullptr;
  WalkTestWindow* walkTest_ = nullptr;  // made when first asked for
  RatesWindow* rates_ = nullptr;        // made when first asked for
  ExportDialog* export_ = nullptr;
  CoverageWindow* coverage_ = nullptr;    // made when first asked for
  helpview::HelpWindow* help_ = nullptr;  // made when first asked for
};

}  // namespace traffic
