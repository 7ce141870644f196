/*
 * The device list window builds its widgets, resolves the settings and command line into a
 * DiscoverySetup, and opens a DiscoveryPass. Each device the pass finds goes into both the
 * DeviceList and the DeviceTable. A timer refreshes the status panel and the silence shown per
 * row. Menu commands start a browser, tools or Traffic for the selected row through a Launcher.
 * Slots run through Command or their own try blocks, so an exception is written to the error log
 * instead of reaching the event loop. Problems are kept per Topic and merged into the status
 * panel.
 */
#include "discover/DeviceListWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "discover/AboutDialog.h"
#include "discover/DesktopLauncher.h"
#include "discover/DeviceTable.h"
#include "discover/DiscoveryPass.h"
#include "discover/Latin1.h"
#include "discover/LogCategories.h"
#include "discover/PropertiesWindow.h"
#include "discover/StatusPanel.h"
#include "discover/core/DeviceTexts.h"
#include "discover/core/DiscoveryActivity.h"
#include "helpview/ContextHelp.h"
#include "helpview/HelpWindow.h"
#include "toolkit/Paths.h"
#include "toolkit/Text.h"

// The help pages are compiled into the program's library; the linker keeps them only
// when something refers to them.
static void LoadHelpPages() { Q_INIT_RESOURCE(DiscoverHelp); }

namespace discover {

namespace {

// Wider than the 591 of old: the Reply From and Last Seen columns need the room.
constexpr int ClientWidth = 700;
// Passed to resize() together with ClientWidth.
constexpr int ClientHeight = 498;
const char* const BaseCaption = "Discover";
// An item's position is its type index, as FilterIndex reports it: "All" is 0.
const char* const FilterItems[] = {"All",          "Krelo Manager",           "Tessar Manager",
                                   "Applications", "Ethernet Krelo Repeater", "Dovrane"};
// The filter offers "All" and types 1..4; the last type has no devices to show.
constexpr int RemovedFilterItem = 5;
// Class names of the lines this window writes to the error log.
const char* const LaunchErrorClass = "ELaunchError";
const char* const SettingsErrorClass = "EIniFileException";
const char* const DiscoveryErrorClass = "EDiscoveryError";
const char* const RequestErrorClass = "EUDPError";
// Used for lines that are notices rather than failures: the folder notice and the capped subnets.
const char* const NoticeClass = "Notice";
// Resource folder of the help pages that LoadHelpPages registers.
constexpr char HelpFolder[] = ":/help/discover";
constexpr char HelpTitle[] = "Discover Help";

using helpview::SetHelpContext;

// An empty vector gives an empty list, and Tell then clears that topic.
QStringList ToQStringList(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& s : items) list << Latin1(s);
  return list;
}

QLabel* NamedLabel(const char* text, const char* objectName, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  return label;
}

// With a null helpContext the action is left without a help context.
QAction* NamedAction(QMenu* menu, const char* text, const char* objectName, const char* helpContext = nullptr) {
  QAction* action = menu->addAction(text);
  action->setObjectName(objectName);
  if (helpContext) SetHelpContext(action, helpContext);
  return action;
}

// Keeps only the message text that DescribeError gives and drops the class name.
std::string Message(std::exception_ptr error) {
  std::string className, message;
  toolkit::DescribeError(error, className, message);
  return message;
}

// Builds the sample [Tools] line shown in the hint: for ToolTelnet it runs telnet on the %IP% and
// %PORT% placeholders, and for any other tool nc.
std::string ToolExample(const char* tool) {
  return std::string(tool) + "=" +
         (std::string(tool) == ToolTelnet ? "xterm -e telnet %IP% %PORT%" : "xterm -e nc %IP% %PORT%");
}

}  // namespace

// BuildWidgets must come first, because StartDiscovery uses the filter, the Traffic action and the
// status panel. RefreshStatus then shows either the state of the new pass or "not running".
DeviceListWindow::DeviceListWindow(const Options& options, QWidget* parent) : QWidget(parent), options_(options) {
  if (!options_.ProgramLauncher) ownLauncher_ = std::make_unique<DesktopLauncher>();
  // Uses the injected launcher if there is one, otherwise the one the window owns, so launcher_ is
  // never null after this line. The error log below follows the same rule.
  launcher_ = options_.ProgramLauncher ? options_.ProgramLauncher : ownLauncher_.get();
  if (!options_.ErrorLog) ownErrorLog_ = std::make_unique<toolkit::ErrorLog>();
  errorLog_ = options_.ErrorLog ? options_.ErrorLog : ownErrorLog_.get();
  // Without an injected clock, the window's own local clock is used.
  clock_ = options_.Clock ? options_.Clock : &localClock_;
  // An empty ProgramDir falls back to the folder toolkit::ProgramDir reports.
  programDir_ = options_.ProgramDir.empty() ? toolkit::ProgramDir() : options_.ProgramDir;
  BuildWidgets();
  StartDiscovery();
  RefreshStatus();
}

DeviceListWindow::~DeviceListWindow() {
  // Closes the pass before its QObject parent (this window) deletes it, so no datagram arrives
  // during teardown.
  if (pass_) pass_->Close();
}

void DeviceListWindow::BuildWidgets() {
  setWindowTitle(BaseCaption);
  resize(ClientWidth, ClientHeight);
  SetHelpContext(this, "deviceList");

  auto* deviceGroup = new QGroupBox(this);
  deviceGroup->setObjectName("deviceGroup");
  QLabel* filterCaption = NamedLabel("View by Type:", "typeFilterCaption", deviceGroup);
  typeFilter_ = new QComboBox(deviceGroup);
  typeFilter_->setObjectName("typeFilter");
  // Editable so the user can type a type name; NoInsert keeps typed text out of the items, and
  // text that matches no item makes FilterIndex return -1.
  typeFilter_->setEditable(true);
  typeFilter_->setInsertPolicy(QComboBox::NoInsert);
  SetHelpContext(typeFilter_, "typeFilter");
  for (const char* item : FilterItems) typeFilter_->addItem(item);

  deviceList_ = new DeviceTable(deviceGroup);
  deviceList_->setObjectName("deviceList");
  // A right click emits customContextMenuRequested, which the lambda below turns into the device
  // menu.
  deviceList_->setContextMenuPolicy(Qt::CustomContextMenu);
  SetHelpContext(deviceList_, "deviceTable");

  QLabel* totalCaption = NamedLabel("Total:", "totalCaption", deviceGroup);
  totalLabel_ = NamedLabel("0", "totalLabel", deviceGroup);
  SetHelpContext(totalCaption, "total");
  SetHelpContext(totalLabel_, "total");
  auto* refreshButton = new QPushButton("Refresh", deviceGroup);
  refreshButton->setObjectName("refreshButton");
  SetHelpContext(refreshButton, "refresh");
  QPushButton* helpButton = BuildHelpButton(deviceGroup);
  QLabel* supportNote = NamedLabel("Supports Krelo Manager v2.6 or greater.", "supportNote", this);
  statusPanel_ = new StatusPanel(this);
  statusPanel_->setObjectName("statusPanel");
  SetHelpContext(statusPanel_, "statusPanel");

  deviceMenu_ = new QMenu(this);
  deviceMenu_->setObjectName("deviceMenu");
  SetHelpContext(deviceMenu_->menuAction(), "deviceMenu");
  QAction* browseAction = NamedAction(deviceMenu_, "Browse", "browseAction", "browse");
  QAction* terminalAction = NamedAction(deviceMenu_, "HyperTerminal", "hyperTerminalAction", "hyperTerminal");
  QAction* telnetAction = NamedAction(deviceMenu_, "Telnet", "telnetAction", "telnet");
  trafficAction_ = NamedAction(deviceMenu_, "Traffic", "trafficAction", "traffic");
  deviceMenu_->addSeparator();
  QAction* propertiesAction = NamedAction(deviceMenu_, "Properties", "propertiesAction", "properties");

  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filterCaption);
  filterRow->addWidget(typeFilter_, 1);
  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(totalCaption);
  bottomRow->addWidget(totalLabel_);
  bottomRow->addStretch(1);
  bottomRow->addWidget(refreshButton);
  bottomRow->addWidget(helpButton);
  auto* box = new QVBoxLayout(deviceGroup);
  box->addLayout(filterRow);
  box->addWidget(deviceList_, 1);
  box->addLayout(bottomRow);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(deviceGroup, 1);
  layout->addWidget(supportNote);
  layout->addWidget(statusPanel_);

  statusTimer_ = new QTimer(this);
  statusTimer_->setObjectName("statusTimer");
  // RefreshStatus runs every StatusRefreshMs.
  statusTimer_->start(StatusRefreshMs);
  // Command wraps the member so that an exception it throws goes to the error log.
  connect(statusTimer_, &QTimer::timeout, this, Command(&DeviceListWindow::RefreshStatus));
  // Editing or picking a filter clears the list and starts discovery over, through Refresh.
  connect(typeFilter_, &QComboBox::currentTextChanged, this, Command(&DeviceListWindow::Refresh));
  connect(deviceList_->header(), &QHeaderView::sectionClicked, deviceList_, &DeviceTable::SortByColumn);
  connect(deviceList_, &QTreeWidget::itemDoubleClicked, this, Command(&DeviceListWindow::Browse));
  connect(deviceList_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { deviceMenu_->popup(deviceList_->viewport()->mapToGlobal(pos)); });
  connect(refreshButton, &QPushButton::clicked, this, Command(&DeviceListWindow::Refresh));
  connect(browseAction, &QAction::triggered, this, Command(&DeviceListWindow::Browse));
  connect(terminalAction, &QAction::triggered, this, Command(&DeviceListWindow::OpenTerminal));
  connect(telnetAction, &QAction::triggered, this, Command(&DeviceListWindow::OpenTelnet));
  connect(trafficAction_, &QAction::triggered, this, Command(&DeviceListWindow::OpenTraffic));
  connect(propertiesAction, &QAction::triggered, this, Command(&DeviceListWindow::ShowProperties));

  auto* contextHelp = new helpview::ContextHelp(this);
  contextHelp->setObjectName("contextHelp");
  // The signal carries an argument, which Command cannot pass on, so this slot catches exceptions
  // itself.
  connect(contextHelp, &helpview::ContextHelp::helpRequested, this, [this](const QString& context) {
    try {
      ShowContextHelp(context);
    } catch (...) {
      ReportError(std::current_exception());
    }
  });
}

// Help beside Refresh: the window has no menu bar to hold it.
QPushButton* DeviceListWindow::BuildHelpButton(QWidget* parent) {
  auto* button = new QPushButton("Help", parent);
  button->setObjectName("helpButton");
  SetHelpContext(button, "help");
  auto* menu = new QMenu(button);
  menu->setObjectName("helpMenu");
  SetHelpContext(menu->menuAction(), "help");
  QAction* contents = NamedAction(menu, "Contents", "helpContentsAction", "help");
  QAction* search = NamedAction(menu, "Topic Search", "topicSearchAction", "help");
  menu->addSeparator();
  QAction* about = NamedAction(menu, "About Discover", "aboutAction", "about");
  // Clicking the button opens this menu.
  button->setMenu(menu);
  connect(contents, &QAction::triggered, this, Command(&DeviceListWindow::ShowHelpContents));
  connect(search, &QAction::triggered, this, Command(&DeviceListWindow::SearchHelpTopics));
  connect(about, &QAction::triggered, this, Command(&DeviceListWindow::ShowAbout));
  return button;
}

helpview::HelpWindow& DeviceListWindow::Help() {
  // Created on first use: the help pages are registered first, so the help window can read its
  // folder. The window is a child of this one and is reused afterwards.
  if (!help_) {
    LoadHelpPages();
    help_ = new helpview::HelpWindow(HelpFolder, HelpTitle, this);
  }
  return *help_;
}

// The help window is not modal: discovery goes on beside it.
void DeviceListWindow::ShowHelpContents() { Help().ShowContents(); }

void DeviceListWindow::SearchHelpTopics() { Help().ShowTopicSearch(); }

void DeviceListWindow::ShowContextHelp(const QString& context) { Help().ShowContext(context); }

// Modal; the box's help link opens the help contents.
void DeviceListWindow::ShowAbout() {
  AboutDialog about(this);
  connect(&about, &AboutDialog::helpRequested, this, Command(&DeviceListWindow::ShowHelpContents));
  about.exec();
}

// Binds this and the member pointer into a void() callable. Any exception from the command is
// caught and passed to ReportError, so no slot throws into Qt.
std::function<void()> DeviceListWindow::Command(void (DeviceListWindow::*command)()) {
  return [this, command] {
    try {
      (this->*command)();
    } catch (...) {
      ReportError(std::current_exception());
    }
  };
}

// errorLog_ is set in the constructor and is never null.
void DeviceListWindow::ReportError(std::exception_ptr error) const { errorLog_->Append(error); }

void DeviceListWindow::StartDiscovery() {
  {
    // Without this blocker, setting the index or removing the item would emit currentTextChanged
    // and run Refresh in the middle of setup.
    const QSignalBlocker quiet(typeFilter_);
    // Selecting "All" first means the item removed next is never the current one.
    typeFilter_->setCurrentIndex(0);
    typeFilter_->removeItem(RemovedFilterItem);
  }
  const QFileInfo traffic(Latin1(toolkit::WithTrailingSeparator(programDir_) + TrafficProgramName));
  // The Traffic command is hidden unless an executable file of that name sits in programDir_.
  if (!traffic.isFile() || !traffic.isExecutable()) trafficAction_->setVisible(false);
  if (!options_.FolderNotice.empty()) {
    LogError(NoticeClass, options_.FolderNotice);
    // The same notice goes to the log and to the Files topic of the status panel.
    Tell(Topic::Files, {Latin1(options_.FolderNotice)});
  }
  // An error from here on is logged and the window opens without the rest.
  try {
    // Open, ResolveSetup or StartPass may throw; the catch below logs the error and shows its
    // message under Discovery.
    settings_.Open(options_.SettingsFile);
    const DiscoverySetup setup = ResolveSetup(settings_, options_.Args);
    for (const std::string& note : setup.Notes) LogError(SettingsErrorClass, note);
    // Empty notes clear the Settings topic.
    Tell(Topic::Settings, ToQStringList(setup.Notes));
    if (!setup.Error.empty()) {
      LogError(SettingsErrorClass, setup.Error);
      Tell(Topic::Discovery, {Latin1(setup.Error)});
      // A setup error leaves pass_ null, so RefreshStatus reports that discovery is not running.
      return;
    }
    // The caption becomes "Discover - " followed by the mode's name.
    setWindowTitle(windowTitle() + " - " + ModeName(setup.Mode));
    StartPass(setup);
  } catch (...) {
    ReportError(std::current_exception());
    Tell(Topic::Discovery, {Latin1(Message(std::current_exception()))});
  }
}

// The window listens from the moment the pass is open: a pass that cannot be opened
// lists nothing and sends nothing.
void DeviceListWindow::StartPass(const DiscoverySetup& setup) {
  // The pass is a child of the window and is deleted with it.
  pass_ = new DiscoveryPass(setup.Mode, this);
  pass_->SetInterfaces(options_.Interfaces);
  pass_->Configure(setup);
  // requestFailed carries an argument, so it gets its own try block instead of going through
  // Command.
  connect(pass_, &DiscoveryPass::requestFailed, this, [this](std::exception_ptr error) {
    try {
      OnRequestFailed(error);
    } catch (...) {
      ReportError(std::current_exception());
    }
  });
  // Connected before Open, so a planChanged emitted while the pass opens is handled.
  connect(pass_, &DiscoveryPass::planChanged, this, Command(&DeviceListWindow::OnPlanChanged));
  // If Open throws, pass_ stays set but not open: deviceFound is never connected and Start never
  // runs, and RefreshStatus reports discovery as not running.
  pass_->Open(setup.Port, ReceiveAddress(setup));
  connect(
      pass_, &DiscoveryPass::deviceFound, this,
      [this](const DeviceRecord& record) {
        try {
          AddDevice(record);
        } catch (...) {
          ReportError(std::current_exception());
        }
      },
      Qt::QueuedConnection);
  connect(pass_, &DiscoveryPass::errorOccurred, this, &DeviceListWindow::ReportError);
  pass_->Start(DiscoveryPass::RepeatIntervalMs);
  // Called once directly, so the plan as it stands at start is logged and shown.
  OnPlanChanged();
}

void DeviceListWindow::closeEvent(QCloseEvent* event) {
  // Close the pass, then write the failures not yet logged, before the base handler takes the
  // event.
  if (pass_) pass_->Close();
  WriteFailuresLeft();
  QWidget::closeEvent(event);
}

// Failures counted but not written yet, before the count starts again or ends.
void DeviceListWindow::WriteFailuresLeft() {
  // Rest gives a line only while some counted failures are still unwritten.
  if (const std::optional<std::string> line = requestFailures_.Rest(clock_->Now())) LogError(RequestErrorClass, *line);
}

int DeviceListWindow::FilterIndex() const {
  // The item whose text the combo shows: typing or completing an item's whole text selects
  // that item, any other text of the user's own selects none (NoType).
  return typeFilter_->findText(typeFilter_->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void DeviceListWindow::AddDevice(const DeviceRecord& record) {
  // Debug trace under the lcApp category for each reply handled.
  qCDebug(lcApp) << "WMUDPDiscResp";
  const toolkit::DateTime now = clock_->Now();
  const DeviceList::Outcome added = devices_.Add(record, FilterIndex(), now);
  // A reply from a listed device updates its row in place.
  if (added.Result == DeviceList::AddResult::Merged) deviceList_->UpdateRow(added.Index, record, now);
  // Every outcome other than Added (and Merged, handled above) leaves the table as it is.
  if (added.Result != DeviceList::AddResult::Added) return;
  deviceList_->AddRow(added.Index, record, now);
  // The total counts the table's rows, not devices_.
  totalLabel_->setText(QString::number(deviceList_->topLevelItemCount()));
}

void DeviceListWindow::Refresh() {
  devices_.Clear();
  deviceList_->clear();
  totalLabel_->setText(QString::number(deviceList_->topLevelItemCount()));
  // Written before the count is cleared, so pending failures reach the log.
  WriteFailuresLeft();
  requestFailures_.Clear();
  Tell(Topic::Requests, {});
  // Restarts only an open pass; after a failed Open, Refresh just clears the list and the status.
  if (pass_ && pass_->IsOpen()) pass_->Restart();
  RefreshStatus();
}

void DeviceListWindow::OnRequestFailed(std::exception_ptr error) {
  const toolkit::DateTime now = clock_->Now();
  // Note returns a line only when one is due for the log; the panel text below is built on every
  // failure.
  if (const std::optional<std::string> line = requestFailures_.Note(Message(error), now))
    LogError(RequestErrorClass, *line);
  const uint64_t count = requestFailures_.Count();
  const std::string since = toolkit::FormatDateTime("hh:nn:ss", requestFailures_.FirstAt());
  // For 3 failures since 10:02:05 the panel reads "3 discovery requests could not be sent since
  // 10:02:05; the last: …"; for a single one it names that time and the message.
  const std::string text = count == 1
                               ? "A discovery request could not be sent at " + since + ": " + requestFailures_.Last()
                               : std::to_string(count) + " discovery requests could not be sent since " + since +
                                     "; the last: " + requestFailures_.Last();
  Tell(Topic::Requests, {Latin1(text)});
}

// Scan Subnet found its subnets (or lost them): say which are cut short, and whether
// there is anything to sweep at all.
void DeviceListWindow::OnPlanChanged() {
  // Before a pass exists there is no plan to describe.
  if (!pass_) return;
  // Each capped subnet is logged again on every planChanged.
  for (const std::string& capped : pass_->CappedSubnets()) LogError(NoticeClass, capped);
  Tell(Topic::Subnets, ToQStringList(pass_->CappedSubnets()));
  // There is nothing to do only in a sweeping mode whose activity counts no work at all.
  const bool nothing = pass_->Sweeps() && pass_->Activity().Total == 0;
  // Only a change is logged, so repeated planChanged signals do not repeat the line.
  if (nothing == nothingToSweep_) return;
  nothingToSweep_ = nothing;
  const std::string why = NothingToSweep(pass_->Mode(), settings_.FileName());
  if (nothing) LogError(DiscoveryErrorClass, why);
  Tell(Topic::Discovery, nothing ? QStringList{Latin1(why)} : QStringList{});
}

void DeviceListWindow::RefreshStatus() {
  // No pass, or a pass that failed to open: the panel says so and shows nothing as ignored.
  if (!pass_ || !pass_->IsOpen()) {
    statusPanel_->ShowActivity("Discovery is not running.");
    statusPanel_->ShowIgnored({}, {});
    return;
  }
  statusPanel_->ShowActivity(Latin1(DescribeActivity(pass_->Activity())));
  statusPanel_->ShowIgnored(Latin1(IgnoredText(pass_->Ignored())),
                            Latin1(IgnoredDetail(pass_->Ignored(), pass_->IgnoreAddress())));
  const toolkit::DateTime now = clock_->Now();
  deviceList_->ShowSilence(devices_, now, pass_->RequestPeriodMs());
  // Flush may give a line of failures that are due for the log.
  if (const std::optional<std::string> line = requestFailures_.Flush(now)) LogError(RequestErrorClass, *line);
}

const DeviceRecord* DeviceListWindow::SelectedRecord() const {
  const std::optional<std::size_t> index = deviceList_->SelectedIndex();
  // Null when nothing is selected or when the selected row's index lies beyond the list of
  // devices.
  return index && *index < devices_.Count() ? &devices_.At(*index) : nullptr;
}

void DeviceListWindow::Browse() {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  const std::string url = BrowseUrl(*record);
  const std::string hint = "Set a default web browser for the desktop, or name one in " + settings_.FileName() +
                           " under [Tools], for example:\nBrowser=firefox %URL%";
  const LaunchCommand browser = BrowserCommand(settings_.ReadToolCommand(ToolBrowser), *record);
  // A non-empty Program means the [Tools] section names a browser; it is used in place of the
  // desktop's default.
  if (!browser.Program.empty()) {
    Launch(browser, "the web browser for " + url, hint);
    return;
  }
  const QString failure = launcher_->OpenUrl(Latin1(url));
  if (failure.isEmpty()) return;
  // The log line and the warning box carry the same reason, and the box adds the hint.
  LogError(LaunchErrorClass, "Unable to open " + url + ": " + failure.toStdString());
  ShowLaunchFailure("Unable to open " + url + ": " + failure.toStdString() + ".", hint);
}

void DeviceListWindow::OpenTerminal() { StartTool(ToolHyperTerminal); }

void DeviceListWindow::OpenTelnet() { StartTool(ToolTelnet); }

void DeviceListWindow::OpenTraffic() {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  // Traffic is started from programDir_, the folder the hidden check in StartDiscovery looked in.
  Launch(TrafficCommand(toolkit::WithTrailingSeparator(programDir_) + TrafficProgramName, *record), "Traffic",
         "Discover starts Traffic from its own folder, " + programDir_ + ".");
}

void DeviceListWindow::ShowProperties() {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  PropertiesWindow::ShowModal(*record, this);
}

void DeviceListWindow::StartTool(const char* tool) {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  const std::string hint =
      "Name the program to start in " + settings_.FileName() + " under [Tools], for example:\n" + ToolExample(tool);
  const LaunchCommand command = ToolCommand(settings_.ReadToolCommand(tool), *record);
  // No command configured for this tool: the failure is logged and shown with a sample line to
  // add.
  if (command.Program.empty()) {
    const std::string message =
        std::string("No program to start for ") + tool + ": set one in the [Tools] section of the settings file";
    LogError(LaunchErrorClass, message);
    ShowLaunchFailure(message + ".", hint);
    return;
  }
  Launch(command, tool, hint);
}

// True when the launcher gives back no reason. On failure, the log names the program and the box
// names both what was started and the program.
bool DeviceListWindow::Launch(const LaunchCommand& command, const std::string& what, const std::string& hint) {
  const QString failure = launcher_->StartProgram(Latin1(command.Program), ToQStringList(command.Args));
  if (failure.isEmpty()) return true;
  const std::string message = "Unable to start " + command.Program + ": " + failure.toStdString();
  LogError(LaunchErrorClass, message);
  ShowLaunchFailure("Unable to start " + what + " (" + command.Program + "): " + failure.toStdString() + ".", hint);
  return false;
}

// Not modal: discovery goes on, and the box closes itself when dismissed.
void DeviceListWindow::ShowLaunchFailure(const std::string& message, const std::string& hint) {
  auto* box = new QMessageBox(QMessageBox::Warning, BaseCaption, Latin1(message), QMessageBox::Ok, this);
  box->setObjectName("launchFailureBox");
  box->setInformativeText(Latin1(hint));
  // Parented to the window and deleted when closed; open() returns at once.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void DeviceListWindow::Tell(Topic topic, const QStringList& lines) {
  // An empty list removes the topic; otherwise the topic's lines are replaced.
  if (lines.isEmpty()) {
    topics_.erase(topic);
  } else {
    topics_[topic] = lines;
  }
  QStringList all;
  for (const auto& [t, text] : topics_) all << text;
  // The panel shows the lines of every topic in the order topics_ iterates them.
  statusPanel_->ShowProblems(all);
}

void DeviceListWindow::LogError(const std::string& className, const std::string& message) const {
  // Appends a line with the given class name and message to the error log.
  errorLog_->Append(className, message);
}

}  // namespace discover
