#pragma once
// Discover's device list window: chooses mode and port from the settings and the command
// line, runs the discovery pass, lists every device that answers (one row per Mac),
// filters and sorts the rows, and starts the browser, a terminal, telnet or Traffic
// against the device of the selected row. Its foot says what discovery does and what
// needs the user's attention.
#include <QWidget>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "discover/core/DeviceList.h"
#include "discover/core/DiscoverOptions.h"
#include "discover/core/DiscoverSettings.h"
#include "discover/core/LaunchCommand.h"
#include "discover/core/RepeatedFailure.h"
#include "toolkit/Clock.h"
#include "toolkit/ErrorLog.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace helpview {
class HelpWindow;
}

namespace discover {

class DeviceTable;
class DiscoveryPass;
class InterfaceSource;
class Launcher;
class StatusPanel;

class DeviceListWindow : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::vector<std::string> Args;                // command line after the program name
    std::string SettingsFile;                     // empty: "<program>.INI"
    std::string ProgramDir;                       // where Traffic is looked for; empty: Discover's folder
    std::string FolderNotice;                     // where the files are kept, when not beside the program
    Launcher* ProgramLauncher = nullptr;          // empty: the desktop's browser and detached processes
    const toolkit::ErrorLog* ErrorLog = nullptr;  // empty: "<program>.err"
    const InterfaceSource* Interfaces = nullptr;  // empty: the system's
    const toolkit::Clock* Clock = nullptr;        // empty: the local clock
  };

  // How often the foot and the greying of silent rows are brought up to date.
  static constexpr int StatusRefreshMs = 250;

  explicit DeviceListWindow(const Options& options, QWidget* parent = nullptr);
  ~DeviceListWindow() override;

  // The pass the window runs; null when the settings name no mode it knows.
  DiscoveryPass* Pass() const { return pass_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the foot tells, in this order.
  enum class Topic { Files, Settings, Discovery, Subnets, Requests };

  void BuildWidgets();
  QPushButton* BuildHelpButton(QWidget* parent);
  void StartDiscovery();
  void StartPass(const DiscoverySetup& setup);
  // A slot for a command: what the command fails with goes to the error log.
  std::function<void()> Command(void (DeviceListWindow::*command)());
  void ReportError(std::exception_ptr error) const;

  // Commands.
  void Refresh();
  void Browse();
  void OpenTerminal();
  void OpenTelnet();
  void OpenTraffic();
  void ShowProperties();
  void ShowHelpContents();
  void SearchHelpTopics();
  void ShowContextHelp(const QString& context);
  void ShowAbout();
  helpview::HelpWindow& Help();
  void AddDevice(const DeviceRecord& record);

  // Events of the pass and the status timer.
  void OnRequestFailed(std::exception_ptr error);
  void OnPlanChanged();
  void RefreshStatus();
  void WriteFailuresLeft();

  int FilterIndex() const;
  const DeviceRecord* SelectedRecord() const;
  void StartTool(const char* tool);
  // false when the command could not start; the user has been told.
  bool Launch(const LaunchCommand& command, const std::string& what, const std::string& hint);
  void ShowLaunchFailure(const std::string& message, const std::string& hint);
  void Tell(Topic topic, const QStringList& lines);
  void LogError(const std::string& className, const std::string& message) const;

  Options options_;
  std::unique_ptr<Launcher> ownLauncher_;
  std::unique_ptr<toolkit::ErrorLog> ownErrorLog_;
  toolkit::LocalClock localClock_;
  Launcher* launcher_ = nullptr;
  const toolkit::ErrorLog* errorLog_ = nullptr;
  const toolkit::Clock* clock_ = nullptr;
  std::string programDir_;
  DiscoverSettings settings_;
  DiscoveryPass* pass_ = nullptr;  // a child
  DeviceList devices_;
  RepeatedFailure requestFailures_;
  bool nothingToSweep_ = false;
  std::map<Topic, QStringList> topics_;

  QComboBox* typeFilter_ = nullptr;
  DeviceTable* deviceList_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QMenu* deviceMenu_ = nullptr;
  QAction* trafficAction_ = nullptr;
  StatusPanel* statusPanel_ = nullptr;
  QTimer* statusTimer_ = nullptr;
  helpview::HelpWindow* help_ = nullptr;  // made when first asked for
};

}  // namespace discover
