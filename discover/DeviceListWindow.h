#pragma once
// Discover's device list window: chooses mode and port from the settings and the command
// line, runs the discovery pass, lists every device that answers (one row per Mac),
// filters and sorts the rows, and starts the browser, a terminal, telnet or Traffic
// against the device of the selected row.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "discover/core/DiscoverSettings.h"
#include "discover/core/DeviceList.h"
#include "discover/core/DeviceTexts.h"
#include "discover/core/DiscoverOptions.h"
#include "toolkit/ErrorLog.h"
#include "discover/core/LaunchCommand.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace discover {

class TLauncher;
class TUDP_Disc_Pass;

struct TMainOptions {
  std::vector<std::string> Args;       // command line after the program name
  std::string SettingsFile;            // empty: "<program>.INI"
  std::string ProgramDir;              // where Traffic is looked for; empty: Discover's folder
  TLauncher* Launcher = nullptr;       // empty: the desktop's browser and detached processes
  const toolkit::ErrorLog* ErrorLog = nullptr; // empty: "<program>.err"
};

class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PassInterval = 5000;

  explicit TfrmMain(const TMainOptions& options, QWidget* parent = nullptr);
  ~TfrmMain() override;

  void AddDevice(const DeviceRecord& rec);
  void Reacquire();

  const DiscoverySetup& Setup() const { return setup_; }
  TUDP_Disc_Pass* Pass() const { return Pass_.get(); }
  const DeviceList& Devices() const { return DeviceList_; }
  int SortColumn() const { return SortColumn_; }
  // Record bound to a row; null for a row without one.
  const DeviceRecord* RecordOf(const QTreeWidgetItem* item) const;
  const DeviceRecord* SelectedRecord() const;

  QGroupBox* GroupBox = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* cbListBy = nullptr;
  QTreeWidget* lvFound = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lbTotal = nullptr;
  QPushButton* btnReaquire = nullptr;
  QLabel* Label3 = nullptr;
  QMenu* pmOptions = nullptr;
  QAction* pmBrowse = nullptr;
  QAction* pmHyperTerminal = nullptr;
  QAction* pmTelnet = nullptr;
  QAction* pmTraffic = nullptr;
  QAction* pmBrk = nullptr;
  QAction* pmProperties = nullptr;

  void lvFoundColumnClick(int column);
  void lvFoundDblClick();
  void btnReaquireClick();
  void cbListByChange();
  void pmBrowseClick();
  void pmHyperTerminalClick();
  void pmTelnetClick();
  void pmTrafficClick();
  void pmPropertiesClick();

 protected:
  void customEvent(QEvent* event) override;   // WM_UDPDISCRESP
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void FormCreate();
  void StartPass();
  int FilterIndex() const;
  void StartTool(const char* tool);
  void Launch(const LaunchCommand& cmd);
  void LogError(const std::string& className, const std::string& message) const;

  TMainOptions options_;
  std::unique_ptr<TLauncher> ownLauncher_;
  std::unique_ptr<toolkit::ErrorLog> ownErrorLog_;
  TLauncher* launcher_ = nullptr;
  const toolkit::ErrorLog* errorLog_ = nullptr;
  std::string programDir_;
  DiscoverSettings Ini_;
  DiscoverySetup setup_;
  std::unique_ptr<TUDP_Disc_Pass> Pass_;
  DeviceList DeviceList_;
  int SortColumn_ = 0;
};

}  // namespace discover
