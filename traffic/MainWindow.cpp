/*
 * Builds the monitor's main window and connects what feeds it. The constructor builds the sensor
 * list (shown through a sort proxy), the device tree and the log pane in two splitters, then the
 * menus and timers. It then creates the presenter, the decoding core and the link list, wires
 * their signals, and runs start-up, which reads the settings, restores the layout, may start a
 * recording and opens command-line links. Live lines reach OnLine from the links, but only while
 * no replay is open. A replay stops the live timers and supplies its own lines and ticks until
 * CloseCapture restores them. Most actions run inside errors_.Guard, so a failure is reported and
 * the window carries on.
 */
#include "traffic/MainWindow.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <vector>

#include "helpview/ContextHelp.h"
#include "helpview/HelpWindow.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"
#include "toolkit/ErrorLog.h"
#include "toolkit/IniFile.h"
#include "traffic/AboutDialog.h"
#include "traffic/CloseMenu.h"
#include "traffic/ColumnFitter.h"
#include "traffic/CoverageWindow.h"
#include "traffic/DeviceTree.h"
#include "traffic/EntryChoiceDialog.h"
#include "traffic/ErrorReporter.h"
#include "traffic/ExportDialog.h"
#include "traffic/FindBox.h"
#include "traffic/HistoryWindow.h"
#include "traffic/Latin1Text.h"
#include "traffic/LinkStatusView.h"
#include "traffic/LogCategories.h"
#include "traffic/LogPane.h"
#include "traffic/NodeTreeView.h"
#include "traffic/RatesWindow.h"
#include "traffic/RecordingControl.h"
#include "traffic/ReplayBar.h"
#include "traffic/ReplayControl.h"
#include "traffic/ReportFiles.h"
#include "traffic/SensorListModel.h"
#include "traffic/SensorListPane.h"
#include "traffic/SensorSortProxy.h"
#include "traffic/SilentSensorsWindow.h"
#include "traffic/TrafficPresenter.h"
#include "traffic/WalkTestWindow.h"
#include "traffic/WindowDialogs.h"
#include "traffic/capture/ReplayPlayer.h"
#include "traffic/core/CommandLine.h"
#include "traffic/core/CommissioningReport.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/EntryFilterTexts.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/SensorListHints.h"
#include "traffic/core/SensorRowsCsv.h"
#include "traffic/core/SilenceTexts.h"
#include "traffic/core/TrafficCore.h"
#include "traffic/core/TrafficLog.h"
#include "traffic/core/TrafficSettings.h"
#include "traffic/links/LinkError.h"
#include "traffic/links/LinkList.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"

// The help pages are compiled into the program's library; the linker keeps them only
// when they are asked for by name, outside any namespace.
static void LoadHelpPages() { Q_INIT_RESOURCE(TrafficHelp); }

namespace traffic {

namespace {

// The size before any saved layout is restored; ListWidth of 690 leaves 160 pixels for the device
// tree (see BuildWidgets).
constexpr int WindowWidth = 690;
constexpr int WindowHeight = 500;
constexpr int ListWidth = 530;
constexpr int TreeIndent = 19;
// The log pane's starting height: the main splitter starts at {500 - 80, 80} = {420, 80}.
constexpr int LogHeight = 80;
constexpr int MainSplitterHandleWidth = 5;
// Turns the log rate into a timer period, e.g. a rate of 30 s starts the log timer at 30000 ms.
constexpr int MsPerSecond = 1000;
// One width per sensor column, handed to ColumnFitter. More values than SensorColumnCount do not
// compile; fewer leave the remaining columns at zero.
const std::array<int, SensorColumnCount> ColumnWidths = {125, 80, 80, 80, 60, 75};

// Help contexts of the controls and menu items: F1 opens their place in the help.
constexpr int SensorListHelp = 7;
// Help contexts come as numbers or as names; SetHelpContext is given both kinds in this file.
constexpr int DeviceTreeHelp = 8;
const char* const NaturalSortHelp = "natural-sort";

// Stored as "host|port" in the action's data and split again by ParseEndpoint when chosen.
constexpr const char* FixedEndpoint = "127.0.0.1|1070";
constexpr const char* CaptureFilter = "Capture files (*.cap);;All files (*)";
// RebuildEndpointMenu keeps the first FixedTcpItems actions of the TCP/IP menu and deletes every
// one after them.
constexpr int FixedTcpItems = 2;  // "Select TCP/IP" and FixedEndpoint always stay

// Copies the splitter's sizes into a std::vector, the form that logSizes_ and WindowLayout keep.
std::vector<int> SplitterSizes(const QSplitter& splitter) {
  const QList<int> sizes = splitter.sizes();
  return {sizes.begin(), sizes.end()};
}

// A Qt resource path (the leading ':'), readable only once LoadHelpPages has registered the pages.
constexpr char HelpFolder[] = ":/help/traffic";
constexpr char HelpTitle[] = "Traffic Help";

using helpview::SetHelpContext;

// A window beside the main one, shown on top and given the keyboard.
void BringForward(QWidget& window) {
  // Shown first so that a window never shown before exists on screen before it is raised and given
  // focus.
  window.show();
  window.raise();
  window.activateWindow();
}

// Adds a menu item with a Latin-1 caption, an object name it can be found by, and the help context
// F1 opens for it.
QAction* AddItem(QMenu* menu, const char* caption, const char* name, int helpContext) {
  QAction* item = menu->addAction(QString::fromLatin1(caption));
  item->setObjectName(name);
  SetHelpContext(item, helpContext);
  return item;
}

// Adds a top-level menu; the help context goes on its menu action, which is what the menu bar
// shows.
QMenu* AddMenu(QMenuBar* bar, const char* caption, const char* name, int helpContext) {
  QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
  menu->setObjectName(name);
  SetHelpContext(menu->menuAction(), helpContext);
  return menu;
}

// The same as AddMenu, for a menu nested inside another.
QMenu* AddSubmenu(QMenu* parent, const char* caption, const char* name, int helpContext) {
  QMenu* menu = parent->addMenu(QString::fromLatin1(caption));
  menu->setObjectName(name);
  SetHelpContext(menu->menuAction(), helpContext);
  return menu;
}

// The window's own dialogs; each keeps what was typed last for the whole run.
class OwnDialogs : public WindowDialogs {
 public:
  // Both dialogs are made once and parented to the window, so Qt deletes them with it and each
  // keeps its last entries between calls. The SerialDialog keeps a pointer to the settings, which
  // must live as long as it does.
  OwnDialogs(const TrafficSettings& settings, QWidget* parent)
      : parent_(parent), tcp_(new TcpDialog(parent)), serial_(new SerialDialog(&settings, parent)) {}
  std::optional<TcpChoice> AskTcpEndpoint() override { return tcp_->Ask(); }
  std::optional<SerialChoice> AskSerialPort() override { return serial_->Ask(); }
  std::optional<std::string> AskCaptureToOpen() override {
    // QFileDialog returns an empty string when cancelled, which FileChoice turns into no choice.
    return FileChoice(QFileDialog::getOpenFileName(parent_, QStringLiteral("Open Capture"), QString(),
                                                   QString::fromLatin1(CaptureFilter)));
  }
  // An existing capture is continued, never replaced: no overwrite question.
  std::optional<std::string> AskCaptureToRecord() override {
    return FileChoice(QFileDialog::getSaveFileName(parent_, QStringLiteral("Record"), QString(),
                                                   QString::fromLatin1(CaptureFilter), nullptr,
                                                   QFileDialog::DontConfirmOverwrite));
  }
  std::optional<std::string> AskReportFile() override {
    // Suggests report.pdf; a .pdf or .html name is accepted by the filter.
    return FileChoice(QFileDialog::getSaveFileName(parent_, QStringLiteral("Report"), QStringLiteral("report.pdf"),
                                                   QStringLiteral("Report (*.pdf *.html)")));
  }
  bool ConfirmClosingLinks() override {
    // Only the Yes button confirms; No, or closing the box, leaves the links open and no capture
    // opened.
    return QMessageBox::question(parent_, QStringLiteral("Open Capture"),
                                 QStringLiteral("A replay does not mix with live traffic. Close the open "
                                                "links and replay the capture?")) == QMessageBox::Yes;
  }
  // exec blocks until the dialog closes; its result is not read here, so callers that need it read
  // dialog.result() themselves, as PrintLog does.
  void ShowModal(QDialog& dialog) override { dialog.exec(); }

 private:
  // An empty path means cancelled. Otherwise the path is converted to the local 8-bit encoding,
  // the form the std::string file APIs here receive.
  static std::optional<std::string> FileChoice(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toLocal8Bit().toStdString();
  }

  QWidget* parent_;
  TcpDialog* tcp_;
  SerialDialog* serial_;
};

}  // namespace

// Clock, Model and Errors are dereferenced without checks, so the setup must supply them and they
// must outlive the window. settings_ reads files_.Settings, so files_ must be declared before
// settings_: members initialise in declaration order, not in this list's order.
MainWindow::MainWindow(const MainWindowSetup& setup, QWidget* parent)
    : QMainWindow(parent),
      clock_(*setup.Clock),
      model_(*setup.Model),
      errors_(*setup.Errors),
      programPath_(setup.ProgramPath),
      folders_(setup.Folders),
      files_(FilesIn(setup.ProgramPath, setup.Folders)),
      settings_(std::make_unique<TrafficSettings>(setup.ProgramPath, files_.Settings)) {
  // The title starts as linksCaption_; OnLinkListed and OnLinkClosed add and remove link
  // descriptions after it.
  setWindowTitle(linksCaption_);
  resize(WindowWidth, WindowHeight);
  // Centred on the primary screen; RestoreLayout may move it to the saved place during StartUp.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  // The order matters: BuildSensorListMenu adds an action to sensorList_ from BuildWidgets, Wire
  // connects the timers from BuildTimers, and the presenter below needs the list model, tree and
  // log pane built here.
  BuildWidgets();
  BuildMenus();
  BuildSensorListMenu();
  BuildTimers();
  // The presenter writes into the list model, device tree and log pane; the core decodes into the
  // model and reports through the presenter.
  presenter_ = new TrafficPresenter(model_, *listModel_, *deviceTree_, *logPane_, this);
  core_ = std::make_unique<TrafficCore>(model_, *presenter_, clock_);
  links_ = new LinkList(clock_, this);
  links_->setObjectName("links");
  // CloseMenu fills the Connect > Close submenu made in BuildConnectMenu, so it must come after
  // BuildMenus and after links_.
  closeLinks_ = new CloseMenu(closeMenu_, *links_, this);
  closeLinks_->setObjectName("closeLinks");
  auto* contextHelp = new helpview::ContextHelp(this);
  contextHelp->setObjectName("contextHelp");
  connect(contextHelp, &helpview::ContextHelp::helpRequested, this, &MainWindow::ShowContextHelp);
  linkStatus_ = new LinkStatusView(*links_, *statusBar(), clock_, this);
  // Recording drives the Record item's check mark and the hidden record label made while building.
  recording_ = new RecordingControl(*links_, clock_, *recordAction_, *recordStatus_, this);
  recording_->setObjectName("recording");
  // Everything Wire connects exists by now, so no signal is connected to a null pointer.
  Wire();

  // Start-up reads the settings and may already open links and a recording; the expiry timer
  // starts only after it, with the interval set in BuildTimers.
  StartUp(setup.Arguments);
  expiryTimer_->start();

  // The other windows, in the program's order; each keeps its controls for the run.
  about_ = new AboutDialog(this);
  connect(about_, &AboutDialog::helpRequested, this, &MainWindow::ShowHelpContents);
  history_ = new HistoryWindow(&clock_, this);
  // The window's own dialogs are used until SetDialogs gives others.
  ownDialogs_ = std::make_unique<OwnDialogs>(*settings_, this);
  dialogs_ = ownDialogs_.get();
  export_ = new ExportDialog(model_, errors_, this);
}

// The links go first: none of them may report to a window that is going away.
MainWindow::~MainWindow() { delete links_; }

// A null pointer returns to the window's own dialogs. A dialogs object passed in stays the
// caller's and must outlive its use here.
void MainWindow::SetDialogs(WindowDialogs* dialogs) { dialogs_ = dialogs ? dialogs : ownDialogs_.get(); }

// ---- building ----

void MainWindow::BuildWidgets() {
  // sensorList_ must be set before the pane wraps it and before Wire and BuildSensorListMenu use
  // it.
  sensorList_ = BuildSensorList();
  listPane_ = new SensorListPane(sensorList_);

  // Made without a parent; the splitter below takes it over, and DeviceTree works on it from then
  // on.
  auto* tree = new NodeTreeView;
  tree->setObjectName("deviceTree");
  tree->setHeaderHidden(true);
  tree->setIndentation(TreeIndent);
  tree->setUniformRowHeights(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetHelpContext(tree, DeviceTreeHelp);
  deviceTree_ = std::make_unique<DeviceTree>(tree, model_);

  // Also parentless at first; mainSplitter_ adopts it further down.
  logPane_ = new LogPane(clock_);

  listAndTree_ = new QSplitter(Qt::Horizontal);
  listAndTree_->setObjectName("listTreeSplitter");
  listAndTree_->addWidget(listPane_);
  listAndTree_->addWidget(tree);
  // Starts at {530, 160}, together the default window width.
  listAndTree_->setSizes({ListWidth, WindowWidth - ListWidth});
  // A wider window widens both, the list twice as much as the tree.
  listAndTree_->setStretchFactor(0, 2);
  listAndTree_->setStretchFactor(1, 1);
  mainSplitter_ = new QSplitter(Qt::Vertical);
  mainSplitter_->setObjectName("mainSplitter");
  mainSplitter_->setHandleWidth(MainSplitterHandleWidth);
  mainSplitter_->addWidget(listAndTree_);
  mainSplitter_->addWidget(logPane_);
  // Only the upper part has a stretch factor, so resizing the window changes the list's height and
  // leaves the log pane's height as it was.
  mainSplitter_->setStretchFactor(0, 1);
  // Kept here as well as set on the splitter, so ShowLogPane can restore {420, 80} when the pane
  // is first shown.
  logSizes_ = {WindowHeight - LogHeight, LogHeight};
  mainSplitter_->setSizes(QList<int>(logSizes_.begin(), logSizes_.end()));
  setCentralWidget(mainSplitter_);

  statusText_ = new QLabel;
  statusText_->setObjectName("statusText");
  // Stretch 1 gives this label the spare width; the file status sits to its right.
  statusBar()->addWidget(statusText_, 1);
  fileStatus_ = new QLabel;
  fileStatus_->setObjectName("fileStatus");
  statusBar()->addWidget(fileStatus_);

  // Permanent widgets stay at the right of the status bar. This one is shown by ShowSilentCount
  // only while the count is above zero.
  silentStatus_ = new QLabel;
  silentStatus_->setObjectName("silentStatus");
  silentStatus_->setVisible(false);
  statusBar()->addPermanentWidget(silentStatus_);

  // Hidden here; RecordingControl receives it and decides when it shows.
  recordStatus_ = new QLabel;
  recordStatus_->setObjectName("recordStatus");
  recordStatus_->setVisible(false);
  statusBar()->addPermanentWidget(recordStatus_);

  // The replay bar stays hidden until a capture is opened; ReplayControl is the object that
  // controls it.
  auto* replayBar = new ReplayBar(this);
  replayBar->setVisible(false);
  addToolBar(Qt::TopToolBarArea, replayBar);
  replay_ = new ReplayControl(*replayBar, this);
  replay_->setObjectName("replay");
}

// The view shows sortProxy_, not the model, so any row number taken from the view is a proxy row
// and must go through the proxy (SensorAt, mapToSource) to reach a sensor or a model row.
QTreeView* MainWindow::BuildSensorList() {
  listModel_ = new SensorListModel(this);
  listModel_->setObjectName("sensorListModel");
  sortProxy_ = new SensorSortProxy(listModel_, this);
  sortProxy_->setObjectName("sensorSortProxy");

  auto* list = new QTreeView;
  list->setObjectName("sensorList");
  list->setModel(sortProxy_);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);  // several rows to copy
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSortingEnabled(false);  // the proxy sorts by the list's own rules
  // A header click reaches SortByColumn through Wire; the arrow is drawn by ShowSortIndicator
  // rather than by the view's own sorting.
  list->header()->setSectionsClickable(true);
  list->header()->setSectionsMovable(false);
  list->header()->setStretchLastSection(true);
  list->header()->setSortIndicatorShown(true);
  // The fitter gets the default widths; RestoreLayout later hands it the saved ones through Keep.
  columns_ = new ColumnFitter(list, {ColumnWidths.begin(), ColumnWidths.end()}, this);
  columns_->setObjectName("columnFitter");
  // The request goes to the lambda in Wire, which pops up sensorListMenu_.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  SetHelpContext(list, SensorListHelp);
  return list;
}

// Each call appends to the menu bar, so this order is the order of the menus from left to right.
void MainWindow::BuildMenus() {
  BuildFileMenu();
  BuildEditMenu();
  BuildViewMenu();
  BuildConnectMenu();
  BuildHelpMenu();
}

void MainWindow::BuildFileMenu() {
  QMenu* file = AddMenu(menuBar(), "&File", "fileMenu", 13);
  QAction* exportItem = AddItem(file, "&Export", "exportAction", 14);
  QAction* report = file->addAction(QStringLiteral("Re&port..."));
  report->setObjectName("reportAction");
  helpview::SetHelpContext(report, QStringLiteral("report"));
  file->addSeparator();
  QAction* openCapture = file->addAction(QStringLiteral("&Open Capture..."));
  openCapture->setObjectName("openCaptureAction");
  // Checkable, so triggered carries the new checked state to ToggleRecording.
  recordAction_ = file->addAction(QStringLiteral("&Record..."));
  recordAction_->setObjectName("recordAction");
  recordAction_->setCheckable(true);
  file->addSeparator();
  QAction* exit = AddItem(file, "E&xit", "exitAction", 15);
  exportItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exportItem, &QAction::triggered, this, &MainWindow::ShowExport);
  connect(report, &QAction::triggered, this, &MainWindow::WriteReport);
  connect(openCapture, &QAction::triggered, this, &MainWindow::OpenCapture);
  connect(recordAction_, &QAction::triggered, this, &MainWindow::ToggleRecording);
  // Exit goes through close() and so through closeEvent, which may refuse while a walk test
  // objects.
  connect(exit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::BuildEditMenu() {
  QMenu* edit = AddMenu(menuBar(), "&Edit", "editMenu", 16);
  QAction* clearAll = AddItem(edit, "Clear &All", "clearAllAction", 17);
  connect(clearAll, &QAction::triggered, this, &MainWindow::ClearAll);
  QAction* find = edit->addAction(QStringLiteral("&Find"));
  find->setObjectName("findAction");
  find->setShortcut(QKeySequence::Find);
  SetHelpContext(find, FindBox::HelpContext);
  // QKeySequence::Find is the platform's own Find key; it only moves the focus to the list pane's
  // find box.
  connect(find, &QAction::triggered, this, [this] { listPane_->Find().TakeFocus(); });
}

void MainWindow::BuildViewMenu() {
  QMenu* view = AddMenu(menuBar(), "&View", "viewMenu", 18);
  logPaneAction_ = AddItem(view, "&Log", "logPaneAction", 19);
  logPaneAction_->setCheckable(true);
  // Starts unchecked; RestoreLayout sets it from the saved layout during StartUp.
  logPaneAction_->setChecked(false);
  byEntryAction_ = view->addAction(QStringLiteral("&By Entry..."));
  byEntryAction_->setObjectName("byEntryAction");
  // Stays disabled until the presenter emits byEntryEnabled (see Wire).
  byEntryAction_->setEnabled(false);
  QAction* coverage = view->addAction(QStringLiteral("&Coverage"));
  coverage->setObjectName("coverageAction");
  helpview::SetHelpContext(coverage, QString::fromLatin1(CoverageWindow::HelpContext));
  connect(coverage, &QAction::triggered, this, &MainWindow::ShowCoverage);
  // Qt has already toggled the check mark; the pane (and its splitter handle) follows.
  connect(logPaneAction_, &QAction::triggered, this, &MainWindow::ShowLogPane);
  connect(byEntryAction_, &QAction::triggered, this, &MainWindow::FilterByEntry);
  QAction* walkTest = view->addAction(QStringLiteral("&Walk Test..."));
  walkTest->setObjectName("walkTestAction");
  SetHelpContext(walkTest, WalkTestWindow::HelpContext);
  connect(walkTest, &QAction::triggered, this, &MainWindow::ShowWalkTest);
  QAction* rates = view->addAction(QStringLiteral("&Rates"));
  rates->setObjectName("ratesAction");
  SetHelpContext(rates, RatesWindow::HelpContext);
  connect(rates, &QAction::triggered, this, &MainWindow::ShowRates);
  naturalSortAction_ = view->addAction(QStringLiteral("&Natural Sort (Sensor 2 before Sensor 10)"));
  naturalSortAction_->setObjectName("naturalSortAction");
  naturalSortAction_->setCheckable(true);
  SetHelpContext(naturalSortAction_, NaturalSortHelp);
  // triggered passes the new check state, which becomes the proxy's natural-sort setting.
  connect(naturalSortAction_, &QAction::triggered, this, &MainWindow::SortNumbersByValue);
  QAction* silent = view->addAction(QStringLiteral("&Silent Sensors"));
  silent->setObjectName("silentSensorsAction");
  SetHelpContext(silent, SilentSensorsWindow::HelpContext);
  connect(silent, &QAction::triggered, this, &MainWindow::ShowSilentSensors);
}

void MainWindow::BuildConnectMenu() {
  QMenu* connectMenu = AddMenu(menuBar(), "&Connect", "connectMenu", 20);
  QMenu* open = AddSubmenu(connectMenu, "&Open", "openMenu", 21);
  // Kept so that StartReplay can disable the whole Open submenu during a replay and CloseCapture
  // can enable it again.
  openMenu_ = open;
  QAction* serial = AddItem(open, "&Serial", "serialAction", 21);
  connect(serial, &QAction::triggered, this, &MainWindow::OpenSerialLink);

  // Captions here carry no '&': they are endpoints and read back as written.
  tcpMenu_ = AddSubmenu(open, "TCP/IP", "tcpMenu", 21);
  QAction* select = tcpMenu_->addAction(QStringLiteral("Select TCP/IP"));
  select->setObjectName("selectTcpAction");
  QFont bold = select->font();
  bold.setBold(true);
  select->setFont(bold);
  // The default action is the one used when the TCP/IP submenu itself is clicked.
  tcpMenu_->setDefaultAction(select);
  connect(select, &QAction::triggered, this, &MainWindow::OpenTcpLink);
  QAction* fixed = tcpMenu_->addAction(LiteralMenuText(FixedEndpoint));
  fixed->setObjectName("fixedEndpointAction");
  // The data keeps the endpoint exactly as written; OpenRememberedEndpoint reads it from there,
  // not from the caption.
  fixed->setData(QString::fromLatin1(FixedEndpoint));
  connect(fixed, &QAction::triggered, this, [this, fixed] { OpenRememberedEndpoint(fixed); });

  // Left empty here; CloseMenu maintains its items from the link list.
  closeMenu_ = AddSubmenu(connectMenu, "&Close", "closeMenu", 22);
}

void MainWindow::BuildHelpMenu() {
  QMenu* help = AddMenu(menuBar(), "&Help", "helpMenu", 23);
  QAction* contents = AddItem(help, "Contents", "helpContentsAction", 24);
  QAction* search = AddItem(help, "Topic Search", "topicSearchAction", 25);
  QAction* about = AddItem(help, "About", "aboutAction", 26);
  connect(contents, &QAction::triggered, this, &MainWindow::ShowHelpContents);
  connect(search, &QAction::triggered, this, &MainWindow::SearchHelpTopics);
  connect(about, &QAction::triggered, this, &MainWindow::ShowAbout);
}

void MainWindow::BuildSensorListMenu() {
  // Parented to the window, so it lives as long as the window and is only shown on request.
  sensorListMenu_ = new QMenu(this);
  sensorListMenu_->setObjectName("sensorListMenu");
  QAction* clear = sensorListMenu_->addAction(QStringLiteral("Clear"));
  clear->setObjectName("sensorListClearAction");
  clear->setVisible(false);  // kept hidden; it never did anything
  QAction* history = sensorListMenu_->addAction(QStringLiteral("History"));
  history->setObjectName("historyAction");
  // F5 opens the history of the selected sensor, as a double-click does.
  history->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(history);  // the key works wherever the focus is in the window
  connect(history, &QAction::triggered, this, &MainWindow::ShowHistory);
  // Ctrl+C copies rows only while the list has the focus; the log pane copies its text.
  QAction* copy = sensorListMenu_->addAction(QStringLiteral("Copy"));
  copy->setObjectName("copyRowsAction");
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The action belongs to the list rather than the window, so together with the shortcut context
  // above, Ctrl+C copies rows only while the focus is in the list.
  sensorList_->addAction(copy);
  connect(copy, &QAction::triggered, this, &MainWindow::CopySelectedRows);
}

void MainWindow::BuildTimers() {
  // Made stopped; the constructor starts it after StartUp, and SetExpiryPeriod changes its
  // interval later.
  expiryTimer_ = new QTimer(this);
  expiryTimer_->setObjectName("expiryTimer");
  expiryTimer_->setInterval(ExpiryPeriodMs);
  // No interval is set here: StartLogTimer gives it one when it starts, and a rate of zero or
  // below keeps it stopped.
  logTimer_ = new QTimer(this);
  logTimer_->setObjectName("logTimer");
}

void MainWindow::Wire() {
  // Header clicks sort the list; double-clicking a row opens its history.
  connect(sensorList_->header(), &QHeaderView::sectionClicked, this, &MainWindow::SortByColumn);
  connect(sensorList_, &QTreeView::doubleClicked, this, &MainWindow::ShowHistory);
  // Each selection change selects the matching node in the device tree.
  connect(sensorList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::SelectSensorNode);
  connect(sensorList_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { sensorListMenu_->popup(sensorList_->viewport()->mapToGlobal(at)); });
  connect(logPane_, &LogPane::printRequested, this, &MainWindow::PrintLog);
  connect(&listPane_->Find(), &FindBox::findRequested, this,
          [this](const QString& text) { sortProxy_->Find(FromLatin1(text)); });
  connect(presenter_, &TrafficPresenter::silentCountChanged, this, &MainWindow::ShowSilentCount);

  connect(presenter_, &TrafficPresenter::expiryPeriodChanged, this, &MainWindow::SetExpiryPeriod);
  // With byEntryAction_ as the context object, the connection goes away if the action is deleted.
  connect(presenter_, &TrafficPresenter::byEntryEnabled, byEntryAction_, [this] { byEntryAction_->setEnabled(true); });
  connect(expiryTimer_, &QTimer::timeout, this, &MainWindow::OnExpiryTick);
  connect(logTimer_, &QTimer::timeout, this, &MainWindow::OnLogTick);

  // Lines a closing link still delivers during a replay are not mixed into it.
  connect(links_, &LinkList::lineReceived, this,
          [this](const std::string& line, const LineOrigin& origin, const ReceiverLink* link) {
            // CountLine is given the decode result, so each link counts what became of the lines
            // it delivered.
            if (!replay_->IsOpen()) links_->CountLine(*link, OnLine(line, origin));
          });
  // Messages from the links and the close menu go to the log pane through the presenter.
  connect(links_, &LinkList::message, this, [this](const std::string& text) { presenter_->AddLogLine(text); });
  connect(closeLinks_, &CloseMenu::message, this, [this](const std::string& text) { presenter_->AddLogLine(text); });
  connect(links_, &LinkList::problem, this, &MainWindow::ShowProblem);
  connect(links_, &LinkList::linkError, this, &MainWindow::ReportLinkError);
  connect(links_, &LinkList::linkListed, this, &MainWindow::OnLinkListed);
  connect(links_, &LinkList::linkClosed, this, &MainWindow::OnLinkClosed);

  connect(recording_, &RecordingControl::logLine, this,
          [this](const std::string& text) { presenter_->AddLogLine(text); });
  connect(recording_, &RecordingControl::failed, this, &MainWindow::OnRecordingFailed);
  connect(replay_, &ReplayControl::logLine, this, [this](const std::string& text) { presenter_->AddLogLine(text); });
  // A replay failure is reported as an error; a recording failure also stops the recording
  // (OnRecordingFailed).
  connect(replay_, &ReplayControl::failed, this, &MainWindow::ReportFailure);
  connect(replay_, &ReplayControl::closeRequested, this, &MainWindow::CloseCapture);
}

// ---- start-up ----

void MainWindow::StartUp(const std::vector<std::string>& arguments) {
  // The settings file is read once per run; everything below uses this snapshot.
  const StartSettings start = settings_->ReadAll();
  ReadSettings(start);
  RebuildEndpointMenu(start.IPAddresses);
  // Hidden and emptied first, so RestoreLayout alone decides whether the pane shows at start.
  logPane_->setVisible(false);
  logPane_->ClearLines();
  RestoreLayout(start.Layout);  // the log pane as it was; a problem below may open it
  // Kept for closeEvent, which then leaves the refused file as it is.
  settingsRefused_ = start.Refused;
  presenter_->AddLogLine("");
  WriteTableSizes();
  WriteFileNotices(start);
  deviceTree_->Reset();
  Kinds();  // built once, before the first line is decoded
  // The entry filter is not carried over between runs: each start begins unfiltered.
  core_->EntryFilter.clear();
  RecordFromStart(arguments);
  OpenCommandLineLinks(arguments);
}

void MainWindow::ReadSettings(const StartSettings& start) {
  // The duplicate, averaging and silence rules go straight into the core before any line is
  // decoded.
  core_->DuplicateTimeSec = start.DuplicateTimeSec;
  core_->DuplicateCRCCheck = start.DuplicateCRCCheck;
  core_->Points2Average = start.Points2Average;
  core_->Silence().Rule = {.Factor = start.SilenceFactor, .MinSec = start.SilenceMinSec};
  links_->SetReconnectSec(start.ReconnectSec);
  // Kept for StartReplay and StartLiveTimers, which restart the periodic log with the same rate.
  logRateSec_ = start.LogRateSec;
  StartLogTimer(logRateSec_);
}

void MainWindow::StartLogTimer(int logRateSec) {
  // A rate of zero or below turns the periodic log off.
  if (logRateSec <= 0) {
    logTimer_->stop();
    return;
  }
  // Each start picks a new file name, so one log file is never continued by another run.
  logFileName_ = MakeLogFileName(files_.LogBase);
  // For example, a rate of 60 s starts a 60000 ms timer.
  logTimer_->start(logRateSec * MsPerSecond);
}

void MainWindow::WriteTableSizes() {
  // Written to the log at start so the sizes of the model's tables can be read there.
  const TableSizes sizes = ModelTableSizes();
  presenter_->AddLogLine("Entries Size: " + std::to_string(sizes.Entries));
  presenter_->AddLogLine("Repeats Size: " + std::to_string(sizes.Repeaters));
  presenter_->AddLogLine("Sensors Size: " + std::to_string(sizes.Sensors));
  presenter_->AddLogLine("NdSerNo Size: " + std::to_string(sizes.SerialIndexNodes));
  presenter_->AddLogLine("Reads Size: " + std::to_string(sizes.Reads));
}

// Where the files are when not beside the program, and a settings file that could not
// be read, are said once at start.
void MainWindow::WriteFileNotices(const StartSettings& start) {
  const std::string notice = folders_.Notice("Traffic");
  // An empty notice means the files are beside the program, and nothing is written.
  if (!notice.empty()) presenter_->AddLogLine(notice);
  // A settings file that could not be read opens the log pane through ShowProblem.
  if (!start.Problem.empty()) ShowProblem(start.Problem);
}

void MainWindow::RecordFromStart(const std::vector<std::string>& arguments) {
  const std::string file = ParseCommandLine(arguments).RecordFile;
  // Without a record file on the command line nothing is recorded at start.
  if (file.empty()) return;
  // A recording that fails to start is reported, and start-up goes on to open the links.
  errors_.Guard([this, &file] { recording_->Start(file); });
}

void MainWindow::OpenCommandLineLinks(const std::vector<std::string>& arguments) {
  // A local relay port missing from the command line falls back to DefaultRelayPort.
  const CommandLine commandLine = ParseCommandLine(arguments, DefaultRelayPort);
  links_->SetLocalRelayPort(commandLine.LocalRelayPort);
  for (const LinkRequest& request : commandLine.Links) links_->OpenTcp(request.Host, request.Port);
}

// ---- problems the user must see ----

void MainWindow::ShowProblem(const std::string& text) {
  // Every problem is logged, but only the first of a run opens the log pane. Nothing here clears
  // the flag, so a user who hides the pane again is not interrupted by later problems.
  presenter_->AddLogLine(text);
  if (paneOpenedOnError_) return;
  paneOpenedOnError_ = true;
  // setChecked does not emit triggered, so the pane is shown by calling ShowLogPane directly.
  logPaneAction_->setChecked(true);
  ShowLogPane(true);
}

// shown belongs to the caller and stops repeats: three failing writes in a row show one problem,
// and only a success (which clears the flag) lets the next failure show again.
void MainWindow::ShowFileProblem(std::exception_ptr error, bool& shown) {
  if (shown) return;
  shown = true;
  std::string className, message;
  // Only the message is used; the class name is filled in but not shown.
  toolkit::DescribeError(error, className, message);
  ShowProblem(message);
  fileStatus_->setText(Latin1(message));
  qCDebug(lcWindow).noquote() << "file status:" << fileStatus_->text();
  // The first failure of each run of failures also goes into the error log.
  errors_.LogError(error);
}

// Only an IniFileError is caught here; any other exception passes on to the enclosing Guard.
template <typename Write>
void MainWindow::WriteSetting(Write&& write) {
  try {
    write();
    // A successful write clears the flag, so the next failing write is shown again.
    settingsProblemShown_ = false;
  } catch (const toolkit::IniFileError&) {
    ShowFileProblem(std::current_exception(), settingsProblemShown_);
  }
}

void MainWindow::ReportLinkError(const std::string& text) {
  // The text is wrapped in a LinkError so it is reported like any other error.
  errors_.ReportError(std::make_exception_ptr(LinkError(text)));
}

// ---- links ----

void MainWindow::OpenSerialLink() {
  errors_.Guard([this] {
    const std::optional<SerialChoice> choice = dialogs_->AskSerialPort();
    if (!choice) return;
    // A choice without a device name uses the device the settings hold for that port.
    const std::string device = choice->Device.empty() ? SerialDevice(*settings_, choice->Port) : choice->Device;
    links_->OpenSerial(choice->Port, device);
    // Remembered only once the device opened.
    if (!choice->Device.empty()) WriteSetting([&] { settings_->WriteSerialDevice(choice->Port, choice->Device); });
  });
}

void MainWindow::OpenTcpLink() {
  errors_.Guard([this] {
    const std::optional<TcpChoice> choice = dialogs_->AskTcpEndpoint();
    if (!choice) return;
    // DialogPort turns the typed port text into the port that is opened.
    const TcpLink& link = links_->OpenTcp(choice->Host, DialogPort(choice->PortText));
    // Remembered as soon as the dialog was confirmed; a refused write leaves the link
    // opening and the menu as it was.
    WriteSetting([&] {
      // Stored as the link's own address and port, then the menu is rebuilt from the list the
      // settings file now holds.
      settings_->AddIPAddress(EndpointText(link.Address(), link.Port()));
      RebuildEndpointMenu(settings_->ReadIPAddresses());
    });
  });
}

void MainWindow::OpenRememberedEndpoint(QAction* item) {
  errors_.Guard([this, item] {
    // The data holds "host|port", as written by BuildConnectMenu or RebuildEndpointMenu.
    const LinkRequest endpoint = ParseEndpoint(FromLatin1(item->data().toString()));
    links_->OpenTcp(endpoint.Host, endpoint.Port);
  });
}

void MainWindow::RebuildEndpointMenu(const std::vector<std::string>& endpoints) {
  // The list is copied before anything is removed, so the indices stay valid while the loop
  // deletes.
  const QList<QAction*> items = tcpMenu_->actions();
  // For example, a menu of 5 items loses items 2 to 4; "Select TCP/IP" and the fixed endpoint
  // stay.
  for (int i = FixedTcpItems; i < items.size(); ++i) {
    tcpMenu_->removeAction(items[i]);
    delete items[i];
  }
  for (const std::string& endpoint : endpoints) {
    QAction* item = tcpMenu_->addAction(LiteralMenuText(endpoint));
    // Each remembered endpoint keeps its text in the data and opens through OpenRememberedEndpoint
    // like the fixed one.
    item->setData(Latin1(endpoint));
    connect(item, &QAction::triggered, this, [this, item] { OpenRememberedEndpoint(item); });
  }
}

DecodeResult MainWindow::OnLine(const std::string& line, const LineOrigin& origin) {
  // The result stays Accepted if the guarded call leaves without assigning it.
  DecodeResult result = DecodeResult::Accepted;
  errors_.Guard([&] { result = DecodeLine(line, origin, *core_); });
  return result;
}

void MainWindow::OnLinkListed(const QString& description) {
  // Each listed link adds a space and its description to the caption.
  linksCaption_ += QLatin1Char(' ') + description;
  ShowTitle();
}

void MainWindow::OnLinkClosed(const QString& description) {
  // The first occurrence of the description is removed; a description not in the caption changes
  // nothing.
  const qsizetype at = linksCaption_.indexOf(description);
  if (at >= 0) linksCaption_.remove(at, description.size());
  ShowTitle();
}

// "Traffic" with the open links' descriptions, then the entry filter when one is set.
void MainWindow::ShowTitle() { setWindowTitle(linksCaption_ + Latin1(EntryFilterTitle(core_->EntryFilter))); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // An open walk test may refuse; ignoring the event keeps the window and everything running.
  if (walkTest_ && !walkTest_->MayClose()) {
    event->ignore();
    return;
  }
  // The links close before the recording stops.
  links_->CloseAll();
  errors_.Guard([this] { recording_->Stop(); });
  // A refused settings file is never written over; the user was told at start.
  if (!settingsRefused_) errors_.Guard([this] { settings_->WriteWindowLayout(CurrentLayout()); });
  event->accept();
}

// ---- recording and replay ----

void MainWindow::ToggleRecording(bool on) {
  // on is the check state Qt has already set; unchecking stops the recording.
  errors_.Guard([this, on] {
    if (!on) {
      recording_->Stop();
      return;
    }
    recordAction_->setChecked(false);  // until a recording runs
    // A cancelled file choice leaves the item unchecked and nothing recording.
    if (const std::optional<std::string> path = dialogs_->AskCaptureToRecord()) recording_->Start(*path);
  });
}

void MainWindow::OnRecordingFailed(const QString& message) {
  // The recording is stopped, then the message is thrown inside Guard so it is reported like any
  // other error.
  errors_.Guard([this, &message] {
    recording_->Stop();
    throw toolkit::Error(message.toLocal8Bit().toStdString());
  });
}

void MainWindow::ReportFailure(const QString& message) {
  // Turns the message into an error so it goes through the usual error reporting.
  errors_.Guard([&message] { throw toolkit::Error(message.toLocal8Bit().toStdString()); });
}

void MainWindow::OpenCapture() {
  errors_.Guard([this] {
    // The question is asked only while links are listed; declining it leaves both links and replay
    // as they were.
    if (!links_->Listed().empty() && !dialogs_->ConfirmClosingLinks()) return;
    if (const std::optional<std::string> path = dialogs_->AskCaptureToOpen()) StartReplay(*path);
  });
}

// The tables start empty and live at the recorded times: the live timers stop, the
// replay gives the ticks, and the periodic log goes to a file of its own.
void MainWindow::StartReplay(const std::string& path) {
  // Made before anything is closed: if opening the capture throws, nothing below runs and the
  // current links, replay and timers stay as they were.
  auto opened = std::make_unique<ReplayPlayer>(path, clock_, ExpiryPeriodMs, logRateSec_);
  // An open capture is closed first, which restarts the live timers; they are stopped again just
  // below.
  if (replay_->IsOpen()) CloseCapture();
  CloseEveryLink();
  expiryTimer_->stop();
  logTimer_->stop();
  ClearTablesForNewRun();
  // A new log name for the replay's periodic log, only when the periodic log is on.
  if (logRateSec_ > 0) logFileName_ = MakeLogFileName(files_.LogBase);
  // replay_ takes ownership of the player and hands back a reference to it.
  ReplayPlayer& player = replay_->Open(std::move(opened));
  // Replayed lines reach OnLine directly, so the IsOpen check on link lines does not apply to
  // them.
  connect(&player, &ReplayPlayer::lineReplayed, this, &MainWindow::OnLine);
  connect(&player, &ReplayPlayer::expiryTickDue, this, &MainWindow::OnExpiryTick);
  connect(&player, &ReplayPlayer::logTickDue, this, &MainWindow::OnLogTick);
  // Links cannot be opened while a replay runs.
  openMenu_->menuAction()->setEnabled(false);
  presenter_->AddLogLine("Replay of " + path);
  player.Play();
}

// Back to live: the replayed tables go, the program's clock and timers return.
void MainWindow::CloseCapture() {
  errors_.Guard([this] {
    // A false return from Close leaves everything as it is.
    if (!replay_->Close()) return;
    openMenu_->menuAction()->setEnabled(true);
    clock_.Release();
    ClearTablesForNewRun();
    // The live timers return only after the replayed tables are cleared.
    StartLiveTimers();
  });
}

// Unlike Clear All, the captions lose the last run's numbers too: the list that follows
// shows another run (a replay, or live after one), not the same run emptied.
void MainWindow::ClearTablesForNewRun() {
  ClearAll();
  // ResetCaptions is what sets this apart from Clear All.
  listModel_->ResetCaptions();
}

void MainWindow::StartLiveTimers() {
  expiryTimer_->start();
  // A file of its own: the replay may have taken the name the live run chose.
  StartLogTimer(logRateSec_);
}

// Links still connecting close too, and none tries again: none may deliver a line into
// the replay.
void MainWindow::CloseEveryLink() {
  // Every link counted by the list, not only the listed ones, is told to stop trying.
  for (std::size_t i = 0; i < links_->Count(); ++i) links_->StopTrying(links_->At(i));
}

// ---- the list, the tree and the other windows ----

void MainWindow::SetExpiryPeriod(int milliseconds) {
  // The interval is set only when it changes: setting it on a running QTimer restarts it, which
  // would push the next tick back.
  if (expiryTimer_->interval() != milliseconds) expiryTimer_->setInterval(milliseconds);
  // An open replay gets the same period, so its expiry ticks follow the live rule.
  replay_->SetExpiryPeriod(milliseconds);
}

void MainWindow::SortByColumn(int column) {
  // A column the proxy does not sort by leaves the sort as it is; the arrow is redrawn either way.
  if (const std::optional<SensorColumn> clicked = ColumnAt(column)) sortProxy_->ColumnClick(*clicked);
  ShowSortIndicator();
}

void MainWindow::SortNumbersByValue(bool byValue) { sortProxy_->SetNumbersByValue(byValue); }

// The window follows the ticks and the silences from its first showing on.
void MainWindow::ShowSilentSensors() {
  errors_.Guard([this] {
    // Made on first use and kept; the connections are made once with it.
    if (!silentWindow_) {
      silentWindow_ = new SilentSensorsWindow(core_->Silence(), model_, clock_, this);
      connect(presenter_, &TrafficPresenter::ageingEnded, silentWindow_, &SilentSensorsWindow::Refresh);
      connect(presenter_, &TrafficPresenter::silentCountChanged, silentWindow_, &SilentSensorsWindow::Refresh);
      connect(silentWindow_, &SilentSensorsWindow::sensorChosen, this, &MainWindow::SelectSensorRow);
    }
    BringForward(*silentWindow_);
  });
}

void MainWindow::ShowSilentCount(int count) {
  // Hidden again when the count falls to zero.
  silentStatus_->setText(Latin1(SilentCountText(count)));
  silentStatus_->setVisible(count > 0);
}

void MainWindow::SelectSensorRow(uint16_t sensor) {
  // Flushed first, so a sensor just received already has its row.
  listModel_->Flush();
  const int source = listModel_->RowOfSensor(sensor);
  // A sensor without a row in the model is not selected.
  if (source < 0) return;
  QModelIndex row = sortProxy_->mapFromSource(listModel_->index(source, 0));
  // An invalid proxy index means the proxy shows no row for the sensor; the find box is cleared
  // and the mapping tried once more.
  if (!row.isValid()) {
    listPane_->Find().clear();
    row = sortProxy_->mapFromSource(listModel_->index(source, 0));
  }
  sensorList_->setCurrentIndex(row);
  sensorList_->scrollTo(row);
}

// The header draws the arrow by the values down the list, whatever the column's rule.
void MainWindow::ShowSortIndicator() {
  // ColumnIndex turns the proxy's sort column into the header section that shows the arrow.
  const SortState& sorting = sortProxy_->Sorting();
  sensorList_->header()->setSortIndicator(ColumnIndex(sorting.SortColumn),
                                          SortsAscending(sorting) ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// With several rows selected, the one the user clicked last (the current one).
uint16_t MainWindow::SelectedSensor() const {
  const QItemSelectionModel* selection = sensorList_->selectionModel();
  const QModelIndex current = selection->currentIndex();
  // The current row is a proxy row, which SensorAt turns into a sensor.
  if (current.isValid() && selection->isRowSelected(current.row())) return sortProxy_->SensorAt(current.row());
  const QModelIndexList rows = selection->selectedRows();
  // No selection at all gives NoSensor.
  if (rows.isEmpty()) return NoSensor;
  return sortProxy_->SensorAt(rows.first().row());
}

void MainWindow::CopySelectedRows() {
  errors_.Guard([this] {
    listModel_->Flush();  // the rows as they are now
    std::vector<int> shown;
    // Proxy rows of every selected row.
    for (const QModelIndex& index : sensorList_->selectionModel()->selectedRows()) shown.push_back(index.row());
    if (shown.empty()) return;
    std::sort(shown.begin(), shown.end());  // top to bottom, as the list shows them
    std::vector<SensorRow> rows;
    for (int row : shown)
      rows.push_back(listModel_->ShownRow(sortProxy_->mapToSource(sortProxy_->index(row, 0)).row()));
    // The clipboard gets the rows as CSV, converted from Latin-1.
    QGuiApplication::clipboard()->setText(Latin1(SensorRowsCsv(rows)));
  });
}

void MainWindow::SelectSensorNode() {
  const uint16_t sensor = SelectedSensor();
  // Nothing selected leaves the tree's selection as it is.
  if (sensor != NoSensor) deviceTree_->SelectSensor(sensor);
}

void MainWindow::ShowHistory() {
  errors_.Guard([this] {
    const uint16_t sensor = SelectedSensor();
    // Any value that is not a model sensor, NoSensor included when it lies outside the count,
    // opens nothing.
    if (sensor >= model_.SensorCount) return;
    history_->ShowHistory(model_, &model_.Sensors[sensor], clock_.Now(),
                          [this](int32_t older, int32_t newer) { return core_->IsDuplicate(older, newer); });
    dialogs_->ShowModal(*history_);
  });
}

// A window beside the main one: the walk goes on while the list is used.
void MainWindow::ShowWalkTest() {
  errors_.Guard([this] {
    if (!walkTest_) {
      // Made once; it receives every stored reception from then on.
      walkTest_ = new WalkTestWindow(model_, clock_, this);
      walkTest_->setObjectName("walkTestWindow");
      connect(presenter_, &TrafficPresenter::receptionStored, walkTest_, &WalkTestWindow::OnReception);
    }
    std::vector<int64_t> serials;
    for (const QModelIndex& row : sensorList_->selectionModel()->selectedRows()) {
      const uint16_t sensor = sortProxy_->SensorAt(row.row());
      // Rows that map outside the model's sensors are skipped, so the list of serials may be
      // shorter than the selection or empty.
      if (sensor < model_.SensorCount) serials.push_back(model_.Sensors[sensor].SerialNumber);
    }
    walkTest_->Propose(serials);
    BringForward(*walkTest_);
  });
}

void MainWindow::ShowRates() {
  errors_.Guard([this] {
    // Made once and kept for the run.
    if (!rates_) {
      rates_ = new RatesWindow(model_, core_->Rates(), clock_, this);
      rates_->setObjectName("ratesWindow");
    }
    BringForward(*rates_);
  });
}

void MainWindow::ShowExport() {
  errors_.Guard([this] { dialogs_->ShowModal(*export_); });
}

// The site as the tables hold it now, and where it came from: the capture or the links.
void MainWindow::WriteReport() {
  errors_.Guard([this] {
    const std::optional<std::string> path = dialogs_->AskReportFile();
    if (!path) return;
    // The report records when it was written and the silence rule in force.
    ReportSource source{.Written = clock_.Now(), .From = {}, .Silence = core_->Silence().Rule};
    // The capture comes first in the list of sources, then each listed link.
    if (const ReplayPlayer* player = replay_->Player()) source.From.push_back("Capture " + player->Path());
    for (const std::string& link : LinkDescriptions()) source.From.push_back("Link " + link);
    // One chosen path gives both a PDF and an HTML file name.
    const ReportFiles files = ReportFilesFor(QString::fromLocal8Bit(path->c_str()));
    WriteReportFiles(CommissioningReportHtml(model_, source), files);
    presenter_->AddLogLine("Report written: " + files.Pdf.toLocal8Bit().toStdString() + ", " +
                           files.Html.toLocal8Bit().toStdString());
  });
}

void MainWindow::ShowCoverage() {
  // Made on first use and kept.
  if (!coverage_) coverage_ = new CoverageWindow(model_, clock_, errors_, this);
  BringForward(*coverage_);
}

void MainWindow::ShowAbout() {
  errors_.Guard([this] { dialogs_->ShowModal(*about_); });
}

void MainWindow::ClearAll() {
  errors_.Guard([this] {
    core_->ClearAll();  // the expiry period goes back to its start value too
    presenter_->ClearAll();
  });
}

// Only a confirmed change clears the tables: Cancel, or the filter chosen again, leaves
// everything as it was.
void MainWindow::FilterByEntry() {
  errors_.Guard([this] {
    const std::optional<std::string> filter =
        EntryChoiceDialog::Choose(core_->EntryNames(LinkDescriptions()), core_->EntryFilter, this);
    // Cancel, or the filter already in force, changes nothing.
    if (!filter || *filter == core_->EntryFilter) return;
    // Tables without sensors are cleared without asking.
    if (model_.SensorCount > 0 && !ConfirmEntryFilter(*filter)) return;
    core_->EntryFilter = *filter;
    // Status text and title show the new filter before the tables are cleared.
    statusText_->setText(Latin1(EntryFilterStatus(*filter)));
    ShowTitle();
    ClearAll();
  });
}

// The open links' names, offered by By Entry beside the entry points' own.
std::vector<std::string> MainWindow::LinkDescriptions() const {
  std::vector<std::string> descriptions;
  // Only the links in the list's Listed set are named.
  for (const ReceiverLink* link : links_->Listed()) descriptions.push_back(link->Description());
  return descriptions;
}

bool MainWindow::ConfirmEntryFilter(const std::string& filter) {
  // NoButton is given so that only the two buttons added below appear.
  QMessageBox box(QMessageBox::Question, QStringLiteral("By Entry"), Latin1(EntryFilterQuestion(filter, model_)),
                  QMessageBox::NoButton, this);
  box.setObjectName("confirmEntryFilter");
  QPushButton* clear = box.addButton(QStringLiteral("Clear and Filter"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  // Cancel is the default, so pressing Enter clears nothing.
  box.setDefaultButton(QMessageBox::Cancel);
  box.exec();
  // Only "Clear and Filter" confirms; Cancel or closing the box does not.
  return box.clickedButton() == clear;
}

// The pane's height is kept while it is hidden (the splitter reports 0 for it then).
void MainWindow::ShowLogPane(bool shown) {
  // For example, sizes of {400, 100} when hiding come back as {400, 100} when the pane is shown
  // again.
  if (!shown && logPane_->isVisible()) logSizes_ = SplitterSizes(*mainSplitter_);
  logPane_->setVisible(shown);
  if (shown) mainSplitter_->setSizes(QList<int>(logSizes_.begin(), logSizes_.end()));
}

// ---- the layout remembered between runs ----

WindowLayout MainWindow::CurrentLayout() const {
  WindowLayout layout;
  // When maximized, the normal geometry is saved, so the next start restores the unmaximized size
  // and then maximizes.
  const QRect normal = isMaximized() ? normalGeometry() : geometry();
  layout.Geometry = WindowGeometry{normal.x(), normal.y(), normal.width(), normal.height()};
  layout.Maximized = isMaximized();
  layout.ListTreeSizes = SplitterSizes(*listAndTree_);
  layout.LogPaneShown = logPaneAction_->isChecked();
  // When hidden, the sizes kept from the last time the pane was shown are saved, not the
  // splitter's zero.
  layout.LogSizes = layout.LogPaneShown ? SplitterSizes(*mainSplitter_) : logSizes_;
  // Widths are saved only when the fitter is not Fitting; otherwise the layout keeps its default
  // widths.
  if (!columns_->Fitting()) layout.ColumnWidths = columns_->Widths();
  layout.Sorting = sortProxy_->Sorting();
  layout.NaturalSort = sortProxy_->Sorting().NumbersByValue;
  return layout;
}

// Each value restores on its own; one missing keeps the default. A window that would
// open on no screen (one unplugged since) stays centred.
void MainWindow::RestoreLayout(const WindowLayout& layout) {
  if (layout.Geometry) {
    const QRect saved(layout.Geometry->Left, layout.Geometry->Top, layout.Geometry->Width, layout.Geometry->Height);
    // A saved window whose centre lies on no screen keeps the centred position from the
    // constructor.
    if (QGuiApplication::screenAt(saved.center())) setGeometry(saved);
  }
  if (layout.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  if (!layout.ListTreeSizes.empty())
    listAndTree_->setSizes(QList<int>(layout.ListTreeSizes.begin(), layout.ListTreeSizes.end()));
  // Saved log sizes only take effect once the pane is shown.
  if (!layout.LogSizes.empty()) logSizes_ = layout.LogSizes;
  // setChecked emits no triggered, so the pane is shown or hidden by the call that follows.
  logPaneAction_->setChecked(layout.LogPaneShown);
  ShowLogPane(layout.LogPaneShown);
  columns_->Keep(layout.ColumnWidths);
  if (layout.Sorting) sortProxy_->SetSorting(*layout.Sorting);
  // The check mark and the proxy are both set, again because setChecked emits no triggered.
  naturalSortAction_->setChecked(layout.NaturalSort);
  sortProxy_->SetNumbersByValue(layout.NaturalSort);
  // Drawn for the restored sort, or for the default when none was saved.
  ShowSortIndicator();
}

void MainWindow::PrintLog() {
  errors_.Guard([this] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialogs_->ShowModal(dialog);
    // The log is printed only if the print dialog was accepted.
    if (dialog.result() == QDialog::Accepted) logPane_->Print(printer);
  });
}

helpview::HelpWindow& MainWindow::Help() {
  // Made on first use; the help pages are registered before the window reads HelpFolder.
  if (!help_) {
    LoadHelpPages();
    help_ = new helpview::HelpWindow(HelpFolder, HelpTitle, this);
  }
  return *help_;
}

// The help window is not modal: the monitor goes on beside it.
void MainWindow::ShowHelpContents() {
  errors_.Guard([this] { Help().ShowContents(); });
}

void MainWindow::SearchHelpTopics() {
  errors_.Guard([this] { Help().ShowTopicSearch(); });
}

void MainWindow::ShowContextHelp(const QString& context) {
  errors_.Guard([this, &context] { Help().ShowContext(context); });
}

void MainWindow::OnExpiryTick() {
  // Called by the expiry timer when live and by the replay player's ticks during a replay.
  errors_.Guard([this] { core_->ExpiryTick(); });
}

// A file that cannot be written now is tried again at the next tick; its failure is
// shown once until a block goes in again.
void MainWindow::OnLogTick() {
  errors_.Guard([this] {
    // A block of the current tables, stamped with the clock's time, is written to the current log
    // file.
    const LogBlockResult result = TrafficLog::WriteBlock(logFileName_, model_, clock_.Now());
    if (result.Written) {
      // A written block clears the flag, so the next failure is shown again.
      logProblemShown_ = false;
      return;
    }
    // The failure is shown once through ShowFileProblem and tried again at the next tick.
    ShowFileProblem(std::make_exception_ptr(toolkit::Error(LogBlockFailureText(logFileName_, result.Reason))),
                    logProblemShown_);
  });
}

}  // namespace traffic
