#pragma once
// Discover's device list window: chooses mode and port from the settings and the command
// line, runs the discovery pass, lists every device that answers (one row per Mac),
// filters and sorts the rows, and starts the browser, a terminal, telnet or Traffic
// against the device of the selected row.
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discover/core/DeviceList.h"
#include "discover/core/DiscoverSettings.h"
#include "discover/core/LaunchCommand.h"
#include "toolkit/ErrorLog.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace discover {

class DiscoveryPass;
class Launcher;
struct DiscoverySetup;

class DeviceListWindow : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::vector<std::string> Args;              // command line after the program name
    std::string SettingsFile;                   // empty: "<program>.INI"
    std::string ProgramDir;                     // where Traffic is looked for; empty: Discover's folder
    Launcher* ProgramLauncher = nullptr;        // empty: the desktop's browser and detached processes
    const toolkit::ErrorLog* ErrorLog = nullptr;  // empty: "<program>.err"
  };

  explicit DeviceListWindow(const Options& options, QWidget* parent = nullptr);
  ~DeviceListWindow() override;

  // The pass the window runs; null when the settings could not even give it a mode.
  DiscoveryPass* Pass() const { return pass_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWidgets();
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
  void SortByColumn(int column);
  void AddDevice(const DeviceRecord& record);

  int FilterIndex() const;
  // Record bound to a row; null for a row without one.
  const DeviceRecord* RecordOf(const QTreeWidgetItem* item) const;
  const DeviceRecord* SelectedRecord() const;
  void StartTool(const char* tool);
  void Launch(const LaunchCommand& command);
  void LogError(const std::string& className, const std::string& message) const;

  Options options_;
  std::unique_ptr<Launcher> ownLauncher_;
  std::unique_ptr<toolkit::ErrorLog> ownErrorLog_;
  Launcher* launcher_ = nullptr;
  const toolkit::ErrorLog* errorLog_ = nullptr;
  std::string programDir_;
  DiscoverSettings settings_;
  DiscoveryPass* pass_ = nullptr;  // a child
  DeviceList devices_;

  QComboBox* typeFilter_ = nullptr;
  QTreeWidget* deviceList_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QMenu* deviceMenu_ = nullptr;
  QAction* trafficAction_ = nullptr;
};

}  // namespace discover
