/*
 * Main monitoring window: it builds the sensor list (a sorting proxy over a list model), the
 * device tree and a hidden log pane, wires the menus and pop-ups to handlers, and owns the open
 * connections. Each connection gets callbacks when adopted: received lines go to DecodeLine with
 * the shared core, state changes maintain the Close submenu and the title, and messages go to the
 * log. The core calls back into this window to add entries, repeaters and sensor rows and to show
 * ages, while the list model and the log collect changes and show them on a deferred flush. Two
 * timers drive expiry in the core and the periodic writing of the log file.
 */
#include "fmTraf.h"

#include <algorithm>
#include <array>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextCursor>
#include <QTreeView>
#include <QTreeWidget>

#include "traffic/core/TrafficSettings.h"
#include "traffic/core/CommandLine.h"
#include "DevTree.h"
#include "traffic/core/TrafficLog.h"
#include "traffic/core/TrafficCore.h"
#include "SensorListModel.h"
#include "TConnSer.h"
#include "TConnTcp.h"
#include "fmAbout.h"
#include "fmConnSer.h"
#include "fmConnTcp.h"
#include "fmExport.h"
#include "fmHist.h"
#include "fmSelectEntry.h"
#include "toolkit/DateTime.h"
#include "toolkit/Paths.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {

constexpr int WindowWidth = 690;
constexpr int WindowHeight = 500;
constexpr int ListWidth = 530;
constexpr int TreeIndent = 19;
constexpr int LogHeight = 80;
constexpr int Splitter1Width = 5;
constexpr int MsPerSecond = 1000;
// One width per sensor column, in column order; the array size is tied to SensorColumnCount.
const std::array<int, SensorColumnCount> ColumnWidths = {125, 80, 80, 80, 60, 75};

// Help contexts of the controls and menu items, kept for the help window.
constexpr const char* HelpContextProperty = "HelpContext";

// An endpoint is written as the host, a bar and the port; menu items keep this form in their data
// for ParseEndpoint.
constexpr const char* FixedEndpoint = "127.0.0.1|1070";
constexpr int FixedTcpItems = 2;  // "Select TCP/IP" and FixedEndpoint always stay

QString Latin1(const std::string& text) { return QString::fromLatin1(text); }

// Menu texts treat '&' as an accelerator mark; these captions must read as written.
QString LiteralMenuText(const std::string& text) {
  // A caption such as "a&b|80" becomes "a&&b|80", which the menu shows as "a&b|80"; the item data
  // keeps the undoubled text.
  return Latin1(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::string FolderOf(const std::string& path) {
  // Keeps the trailing separator, so "/opt/t/traffic" gives "/opt/t/". A path without a separator
  // gives an empty folder and a bare help file name.
  auto slash = path.rfind(toolkit::PathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void SetHelpContext(QObject* object, int context) {
  // Stored as a dynamic property, so the value travels with the object and can be read back by
  // name.
  object->setProperty(HelpContextProperty, context);
}

QAction* AddItem(QMenu* menu, const char* caption, int helpContext) {
  QAction* item = menu->addAction(QString::fromLatin1(caption));
  SetHelpContext(item, helpContext);
  return item;
}

QMenu* AddSubmenu(QMenu* parent, const char* caption, int helpContext) {
  QMenu* menu = parent->addMenu(QString::fromLatin1(caption));
  SetHelpContext(menu->menuAction(), helpContext);
  return menu;
}

}  // namespace

TfrmTraf::TfrmTraf(const TTrafSetup& setup, QWidget* parent)
    : QMainWindow(parent),
      clock_(*setup.Clock),
      model_(*setup.Model),
      programPath_(setup.ProgramPath) {
  setWindowTitle(QStringLiteral("Traffic"));
  resize(WindowWidth, WindowHeight);
  // Centres the window on the primary screen's available area; with no screen, it keeps its
  // default position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  // Dialogs are shown through this hook, so tests can replace it and avoid a modal loop.
  ShowModal = [](QDialog& dialog) { dialog.exec(); };
  BuildWidgets();
  BuildMenus();
  BuildPopupMenus();
  // The core and the tree need the window and the widgets built above, and FormCreate below uses
  // both, so this order is required.
  core_ = std::make_unique<TrafficCore>(model_, *this, clock_);
  devTree_ = std::make_unique<TDevTree>(tvDev, model_);

  tmrExpire = new QTimer(this);
  tmrExpire->setInterval(DefaultExpiryMs);
  connect(tmrExpire, &QTimer::timeout, this, &TfrmTraf::tmrExpireTimer);
  tmrLog = new QTimer(this);
  connect(tmrLog, &QTimer::timeout, this, &TfrmTraf::tmrLogTimer);
  // Single-shot: the first log line starts it, and later lines join the same batch until FlushLog
  // runs.
  logFlush_.setSingleShot(true);
  logFlush_.setInterval(TSensorListModel::FlushIntervalMs);
  connect(&logFlush_, &QTimer::timeout, this, &TfrmTraf::FlushLog);

  FormCreate(setup);
  // Expiry starts only after FormCreate, so no tick reaches the core before settings and tables
  // are in place.
  tmrExpire->start();

  // The other windows, in the program's order; each keeps its controls for the run.
  frmAbout_ = new TfrmAbout(this);
  frmHist_ = new TfrmHist(this);
  // The history window asks the core whether two receptions, given by their indices, are
  // duplicates.
  frmHist_->SetDuplicateTest(
      [this](int32_t older, int32_t newer) { return core_->IsDuplicate(older, newer); });
  frmConnTcp_ = new TfrmConnTcp(this);
  frmConnSer_ = new TfrmConnSer(this);
  // The lookup reads settings_, which FormCreate has opened by now.
  frmConnSer_->SetPortLookup([this](int port) { return settings_->ReadSerialDevice(port); });
  frmExport_ = new TfrmExport(model_, this);
}

TfrmTraf::~TfrmTraf() {
  // Links must not call back into a window that is going away.
  for (auto& link : links_) {
    // With the callbacks cleared first, a link that reports while it is being destroyed reaches
    // nothing.
    link->OnLine = nullptr;
    link->OnState = nullptr;
    link->OnMessage = nullptr;
  }
  links_.clear();
}

// ---- building ----

void TfrmTraf::BuildWidgets() {
  listModel_ = new TSensorListModel(this);
  // The view shows the proxy, never the model directly, so a view row must go through SensorAt to
  // find its sensor.
  sortProxy_ = new TSensorSortProxy(listModel_, this);

  lvDev = new QTreeView;
  lvDev->setObjectName("lvDev");
  lvDev->setModel(sortProxy_);
  lvDev->setRootIsDecorated(false);
  lvDev->setItemsExpandable(false);
  lvDev->setUniformRowHeights(true);
  lvDev->setAllColumnsShowFocus(true);
  lvDev->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDev->setSelectionMode(QAbstractItemView::SingleSelection);
  lvDev->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDev->setSortingEnabled(false);  // the proxy sorts by the list's own rules
  lvDev->header()->setSectionsClickable(true);
  lvDev->header()->setSectionsMovable(false);
  lvDev->header()->setStretchLastSection(false);
  for (int c = 0; c < SensorColumnCount; ++c) lvDev->setColumnWidth(c, ColumnWidths[c]);
  lvDev->setContextMenuPolicy(Qt::CustomContextMenu);
  SetHelpContext(lvDev, 7);
  // Header clicks go to the proxy, which sorts by its own rules instead of the view's.
  connect(lvDev->header(), &QHeaderView::sectionClicked, this, &TfrmTraf::lvDevColumnClick);
  connect(lvDev, &QTreeView::doubleClicked, this, &TfrmTraf::pmiHistClick);
  connect(lvDev->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmTraf::lvDevSelectItem);
  connect(lvDev, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmLvDev->popup(lvDev->viewport()->mapToGlobal(at)); });

  tvDev = new QTreeWidget;
  tvDev->setObjectName("tvDev");
  tvDev->setHeaderHidden(true);
  tvDev->setIndentation(TreeIndent);
  tvDev->setUniformRowHeights(true);
  tvDev->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetHelpContext(tvDev, 8);

  reLog = new QPlainTextEdit;
  reLog->setObjectName("reLog");
  reLog->setReadOnly(true);
  reLog->setUndoRedoEnabled(false);
  reLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  reLog->setContextMenuPolicy(Qt::CustomContextMenu);
  SetHelpContext(reLog, 19);
  connect(reLog, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmLog->popup(reLog->viewport()->mapToGlobal(at)); });

  Splitter2 = new QSplitter(Qt::Horizontal);
  Splitter2->addWidget(lvDev);
  Splitter2->addWidget(tvDev);
  // The list gets ListWidth pixels and the tree gets the rest of the window width: 690 - 530 =
  // 160.
  Splitter2->setSizes({ListWidth, WindowWidth - ListWidth});
  Splitter1 = new QSplitter(Qt::Vertical);
  Splitter1->setHandleWidth(Splitter1Width);
  Splitter1->addWidget(Splitter2);
  Splitter1->addWidget(reLog);
  Splitter1->setStretchFactor(0, 1);
  // The list and tree pane takes any growth; the log starts 80 pixels high, leaving 500 - 80 = 420
  // for the panes above.
  Splitter1->setSizes({WindowHeight - LogHeight, LogHeight});
  setCentralWidget(Splitter1);

  StatusBar1 = new QLabel;
  StatusBar1->setObjectName("StatusBar1");
  statusBar()->addWidget(StatusBar1, 1);
}

void TfrmTraf::BuildMenus() {
  BuildFileMenu();
  BuildEditMenu();
  BuildViewMenu();
  BuildConnectMenu();
  BuildHelpMenu();
}

void TfrmTraf::BuildFileMenu() {
  miFile = menuBar()->addMenu(QStringLiteral("&File"));
  SetHelpContext(miFile->menuAction(), 13);
  mniExportSerNo = AddItem(miFile, "&Export", 14);
  miExit = AddItem(miFile, "E&xit", 15);
  connect(mniExportSerNo, &QAction::triggered, this, &TfrmTraf::mniExportSerNoClick);
  connect(miExit, &QAction::triggered, this, &QWidget::close);
}

void TfrmTraf::BuildEditMenu() {
  Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
  SetHelpContext(Edit1->menuAction(), 16);
  mniClearAll = AddItem(Edit1, "Clear &All", 17);
  connect(mniClearAll, &QAction::triggered, this, &TfrmTraf::mniClearAllClick);
}

void TfrmTraf::BuildViewMenu() {
  mniView = menuBar()->addMenu(QStringLiteral("&View"));
  SetHelpContext(mniView->menuAction(), 18);
  mniLog = AddItem(mniView, "&Log", 19);
  mniLog->setCheckable(true);
  mniLog->setChecked(false);
  // Stays disabled until the core calls EnableByEntry.
  mniByEntry = mniView->addAction(QStringLiteral("&By Entry..."));
  mniByEntry->setEnabled(false);
  connect(mniLog, &QAction::triggered, this, &TfrmTraf::mniLogClick);
  connect(mniByEntry, &QAction::triggered, this, &TfrmTraf::mniByEntryClick);
}

void TfrmTraf::BuildConnectMenu() {
  miConn = menuBar()->addMenu(QStringLiteral("&Connect"));
  SetHelpContext(miConn->menuAction(), 20);
  mniOpen1 = AddSubmenu(miConn, "&Open", 21);
  mniSerial = AddItem(mniOpen1, "&Serial", 21);
  connect(mniSerial, &QAction::triggered, this, &TfrmTraf::mniSerialClick);

  // Captions here carry no '&': they are endpoints and read back as written.
  mniTcpIp = AddSubmenu(mniOpen1, "TCP/IP", 21);
  mnSelectTCPIP = mniTcpIp->addAction(QStringLiteral("Select TCP/IP"));
  // Shown bold to set it apart from the endpoint items below it.
  QFont bold = mnSelectTCPIP->font();
  bold.setBold(true);
  mnSelectTCPIP->setFont(bold);
  mniTcpIp->setDefaultAction(mnSelectTCPIP);
  connect(mnSelectTCPIP, &QAction::triggered, this, &TfrmTraf::mniTcpIpClick);
  mnDefault = mniTcpIp->addAction(LiteralMenuText(FixedEndpoint));
  mnDefault->setData(QString::fromLatin1(FixedEndpoint));
  // This fixed endpoint is the second of the FixedTcpItems that RebuildIpMenu keeps.
  connect(mnDefault, &QAction::triggered, this, [this] { mnIPMenuClick(mnDefault); });

  mniClose = AddSubmenu(miConn, "&Close", 22);
  // LinkStateChanged enables it once an open link has its item here.
  mniClose->setEnabled(false);
  // The submenu's own item runs the close handler as it opens, as it always did.
  connect(mniClose, &QMenu::aboutToShow, this,
          [this] { mniCloseClick(mniClose->menuAction()); });
}

void TfrmTraf::BuildHelpMenu() {
  miHelp = menuBar()->addMenu(QStringLiteral("&Help"));
  SetHelpContext(miHelp->menuAction(), 23);
  miContents = AddItem(miHelp, "Contents", 24);
  miTopicSearch = AddItem(miHelp, "Topic Search", 25);
  miAbout = AddItem(miHelp, "About", 26);
  connect(miContents, &QAction::triggered, this, &TfrmTraf::miContentsClick);
  connect(miTopicSearch, &QAction::triggered, this, &TfrmTraf::miTopicSearchClick);
  connect(miAbout, &QAction::triggered, this, &TfrmTraf::miAboutClick);
}

void TfrmTraf::BuildPopupMenus() {
  pmLog = new QMenu(this);
  pmiPrint1 = pmLog->addAction(QStringLiteral("Print"));
  pmiClear1 = pmLog->addAction(QStringLiteral("Clear"));
  pmiSelectAll1 = pmLog->addAction(QStringLiteral("Select All"));
  pmiCopy = pmLog->addAction(QStringLiteral("Copy"));
  connect(pmiPrint1, &QAction::triggered, this, &TfrmTraf::pmiPrint1Click);
  connect(pmiClear1, &QAction::triggered, this, &TfrmTraf::pmiClear1Click);
  connect(pmiSelectAll1, &QAction::triggered, this, &TfrmTraf::pmiSelectAll1Click);
  connect(pmiCopy, &QAction::triggered, this, &TfrmTraf::pmiCopyClick);

  pmLvDev = new QMenu(this);
  pmiClear = pmLvDev->addAction(QStringLiteral("Clear"));
  pmiClear->setVisible(false);  // kept hidden; it never did anything
  pmiHist = pmLvDev->addAction(QStringLiteral("History"));
  // Opens the history of the selected row, the same as a double click in the list.
  connect(pmiHist, &QAction::triggered, this, &TfrmTraf::pmiHistClick);
}

// ---- start-up ----

void TfrmTraf::FormCreate(const TTrafSetup& setup) {
  // The help file sits in the program's folder.
  helpFile_ = FolderOf(programPath_) + "Traffic.hlp";
  settings_ = OpenSettingsFile(programPath_);
  ReadSettings();
  RebuildIpMenu();
  reLog->setVisible(false);
  // Empties the log pane and its counters before the first line; the empty message then gives a
  // blank line without a time stamp.
  pmiClear1Click();
  AddLogLine("");
  WriteTableSizes();
  devTree_->Reset();
  Kinds();  // built once, before the first line is decoded
  core_->EntryFilter.clear();
  // Set before parsing, so the command line receives it as the default and may replace it.
  LocalPort = DefaultLocalPort;
  // Command-line links open last, when the callbacks, the tree and the tables are ready.
  OpenCommandLineLinks(setup.Arguments);
}

void TfrmTraf::ReadSettings() {
  core_->DuplicateTimeSec = settings_->ReadDuplicateTimeSec();
  core_->DuplicateCRCCheck = settings_->ReadDuplicateCRCCheck();
  const int logRateSec = settings_->ReadLogRateSec();
  core_->Points2Average = settings_->ReadPoints2Average();
  StartLogTimer(logRateSec);
}

void TfrmTraf::StartLogTimer(int logRateSec) {
  // A rate of zero or less stops periodic log writing.
  if (logRateSec <= 0) {
    tmrLog->stop();
    return;
  }
  // Each start picks a new file name; a rate of 60 seconds gives a 60000 ms interval.
  logFileName_ = MakeLogFileName(LogBaseName(programPath_));
  tmrLog->start(logRateSec * MsPerSecond);
}

void TfrmTraf::WriteTableSizes() {
  const TableSizes sizes = ModelTableSizes();
  AddLogLine("Entries Size: " + std::to_string(sizes.Entries));
  AddLogLine("Repeats Size: " + std::to_string(sizes.Repeaters));
  AddLogLine("Sensors Size: " + std::to_string(sizes.Sensors));
  AddLogLine("NdSerNo Size: " + std::to_string(sizes.SerialIndexNodes));
  AddLogLine("Reads Size: " + std::to_string(sizes.Reads));
}

void TfrmTraf::OpenCommandLineLinks(const std::vector<std::string>& arguments) {
  // The parse returns the relay port, which is the passed default when none is given.
  const CommandLine commandLine = ParseCommandLine(arguments, LocalPort);
  LocalPort = commandLine.LocalRelayPort;
  for (const LinkRequest& request : commandLine.Links) OpenTcpLink(request.Host, request.Port);
}

// ---- links ----

TConn& TfrmTraf::AdoptLink(std::unique_ptr<TConn> link) {
  // Callbacks are attached before the link is stored and opened, so anything it reports while
  // opening already reaches the window and the core.
  link->OnLine = [this](TConn& from, const std::string& line) {
    return DecodeLine(line, LineOrigin{EntryOrdinal(from.MenuPosition()), from.Description()},
                      *core_);
  };
  link->OnState = [this](TConn& from, TConnState state) { LinkStateChanged(from, state); };
  link->OnMessage = [this](const std::string& text) { AddLogLine(text); };
  links_.push_back(std::move(link));
  // The reference stays valid while the link is in links_; DropLink destroys it.
  return *links_.back();
}

void TfrmTraf::DropLink(TConn& link) {
  auto it = std::find_if(links_.begin(), links_.end(),
                         [&](const std::unique_ptr<TConn>& l) { return l.get() == &link; });
  // A link that is not in the list is ignored.
  if (it != links_.end()) links_.erase(it);
}

void TfrmTraf::OpenTcpLink(const std::string& host, int port) {
  auto link = std::make_unique<TConnTcp>();
  link->SetAddress(host, port);
  // Opened without asking, since the host and port are already known.
  AdoptLink(std::move(link)).Open();
}

std::optional<TTcpChoice> TfrmTraf::AskTcp() {
  // When a test hook is set, it replaces the dialog.
  return AskTcpAddress ? AskTcpAddress() : frmConnTcp_->Ask();
}

std::optional<TSerialChoice> TfrmTraf::AskSerial() {
  return AskSerialPort ? AskSerialPort() : frmConnSer_->Ask();
}

void TfrmTraf::mniSerialClick() {
  auto owned = std::make_unique<TConnSer>();
  // This reference keeps access to the link after ownership moves into links_.
  TConnSer& link = *owned;
  link.AskPort = [this] { return AskSerial(); };
  link.PortLookup = [this](int port) { return settings_->ReadSerialDevice(port); };
  AdoptLink(std::move(owned));
  bool opening = false;
  try {
    // Adopted first, so that state reported during Open reaches LinkStateChanged; an exception is
    // rethrown after the drop, so the caller still sees it.
    opening = link.Open();
  } catch (...) {
    DropLink(link);  // the port could not be opened: the link stays closed
    throw;
  }
  // A false result, such as a cancelled port dialog, removes the link again.
  if (!opening) {
    DropLink(link);
    return;
  }
  // A device is saved for its port only when one was actually chosen.
  if (!link.ChosenDevice().empty()) settings_->WriteSerialDevice(link.Port(), link.ChosenDevice());
}

void TfrmTraf::mniTcpIpClick() {
  auto owned = std::make_unique<TConnTcp>();
  TConnTcp& link = *owned;
  link.AskAddress = [this] { return AskTcp(); };
  AdoptLink(std::move(owned));
  // A failed or cancelled open discards the link and leaves the saved list as it was.
  if (!link.Open()) {
    DropLink(link);
    return;
  }
  // Remembered as soon as the dialog was confirmed; a refused write leaves here with
  // the link already opening and the menu as it was.
  settings_->AddIPAddress(EndpointText(link.Address(), link.Port()));
  // Rebuilt so the new endpoint appears in the TCP/IP submenu.
  RebuildIpMenu();
}

void TfrmTraf::mnIPMenuClick(QAction* item) {
  // The data holds the endpoint text as saved, not the doubled caption.
  const LinkRequest endpoint = ParseEndpoint(item->data().toString().toLatin1().toStdString());
  OpenTcpLink(endpoint.Host, endpoint.Port);
}

void TfrmTraf::RebuildIpMenu() {
  std::vector<std::string> endpoints;
  settings_->ReadIPAddresses(endpoints);
  const QList<QAction*> items = mniTcpIp->actions();
  // The first FixedTcpItems actions stay. Every later one came from an earlier rebuild and is
  // deleted before the saved list is added again, so items never repeat.
  for (int i = FixedTcpItems; i < items.size(); ++i) {
    mniTcpIp->removeAction(items[i]);
    delete items[i];
  }
  for (const std::string& endpoint : endpoints) {
    QAction* item = mniTcpIp->addAction(LiteralMenuText(endpoint));
    item->setData(Latin1(endpoint));
    // Each item captures itself, so its click handler reads that item's data.
    connect(item, &QAction::triggered, this, [this, item] { mnIPMenuClick(item); });
  }
}

void TfrmTraf::LinkStateChanged(TConn& link, TConnState state) {
  const QString description = Latin1(link.Description());
  // An Open report for a link that already has an item changes nothing here.
  if (state == TConnState::Open && !link.MenuItem) {
    QAction* item = new QAction(LiteralMenuText(link.Description()), mniClose);
    mniClose->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { mniCloseClick(item); });
    link.MenuItem = item;
    setWindowTitle(windowTitle() + QLatin1Char(' ') + description);
  } else if (state != TConnState::Open && link.MenuItem) {
    if (state == TConnState::Close) {
      QString caption = windowTitle();
      const int at = caption.indexOf(description);
      if (at >= 0) setWindowTitle(caption.remove(at, description.size()));
    }
    QAction* item = link.MenuItem;
    mniClose->removeAction(item);
    item->deleteLater();  // we may be inside this item's own click
    link.MenuItem = nullptr;
  }
  // Positions are recomputed after every change, so each link's MenuIndex matches its item's
  // place, or is -1 when the link has no item.
  RenumberCloseItems();
  mniClose->setEnabled(!mniClose->actions().isEmpty());
}

void TfrmTraf::RenumberCloseItems() {
  const QList<QAction*> items = mniClose->actions();
  for (auto& link : links_) link->MenuIndex = link->MenuItem ? items.indexOf(link->MenuItem) : -1;
}

TConn* TfrmTraf::LinkOfItem(QAction* item) const {
  for (const auto& link : links_) {
    if (link->MenuItem == item) return link.get();
  }
  return nullptr;
}

void TfrmTraf::mniCloseClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  // Senders that are not actions, or not items of the Close submenu, are logged and ignored.
  if (!item) {
    AddLogLine("Bad Sender passed to mniCloseClick");
    return;
  }
  if (!mniClose->actions().contains(item)) {
    AddLogLine("Bad MenuItem passed to mniCloseClick");
    return;
  }
  // An item with no matching link does nothing.
  if (TConn* link = LinkOfItem(item)) link->Close();
}

void TfrmTraf::closeEvent(QCloseEvent* event) {
  const QList<QAction*> items = mniClose->actions();
  // Walks a copy of the item list from the last item back, so the list stays fixed while links
  // close.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (TConn* link = LinkOfItem(*it)) link->Close();
  }
  event->accept();
}

// ---- what the core shows ----

std::string TfrmTraf::LogTime() const { return toolkit::FormatDateTime("hh:nn:ss", clock_.Now()); }

void TfrmTraf::AddLogLine(const std::string& msg) {
  // An empty message becomes an empty line without a time stamp; other messages get "hh:nn:ss " in
  // front.
  pendingLog_.append(msg.empty() ? QString() : Latin1(LogTime() + " " + msg));
  // Only the first line of a batch starts the timer, so later lines do not delay the flush.
  if (!logFlush_.isActive()) logFlush_.start();
}

// Lines are shown newest first; a batch goes in with one insertion at the top.
void TfrmTraf::FlushLog() {
  logFlush_.stop();
  if (pendingLog_.isEmpty()) return;
  QStringList newestFirst;
  newestFirst.reserve(pendingLog_.size());
  // If "a" then "b" are pending above an existing "x", the text inserted is "b\na\n", giving "b",
  // "a", "x" from the top. The trailing newline is added only when lines already exist.
  for (auto it = pendingLog_.crbegin(); it != pendingLog_.crend(); ++it) newestFirst.append(*it);
  QString text = newestFirst.join(QLatin1Char('\n'));
  if (logLineCount_ > 0) text += QLatin1Char('\n');
  QTextCursor cursor(reLog->document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(text);
  // The count includes empty lines; LogLines and FlushLog rely on it to tell an empty pane.
  logLineCount_ += pendingLog_.size();
  pendingLog_.clear();
}

QStringList TfrmTraf::LogLines() {
  FlushLog();
  // Splitting an empty text would give one empty string, so a pane with no lines returns an empty
  // list.
  if (logLineCount_ == 0) return {};
  return reLog->toPlainText().split(QLatin1Char('\n'));
}

void TfrmTraf::FlushDisplay() {
  // Pending list rows and pending log lines are shown together.
  listModel_->Flush();
  FlushLog();
}

void TfrmTraf::AddEntryNode(uint8_t entry) {
  AddLogLine("Adding Entry " + std::to_string(entry));
  devTree_->AddEntryNode(entry);
}

void TfrmTraf::AddRepeaterNode(uint8_t repeater) {
  AddLogLine("Adding Repeater " + std::to_string(repeater));
  devTree_->AddRepeaterNode(repeater);
}

void TfrmTraf::AddSensorRow(uint16_t sensor) {
  // An index beyond the table is ignored.
  if (sensor >= model_.SensorCount) return;
  SensorRecord& record = model_.Sensors[sensor];
  const SensorRow row = NewSensorRow(record, sensor);
  listModel_->AddRow(row);
  devTree_->AddSensorNodes(sensor, row.Caption);
  // The sensor column caption then shows the new sensor count.
  listModel_->SetCaption(SensorColumn::Sensor, SensorColumnCaption(model_.SensorCount));
}

void TfrmTraf::AddSensorEntryNode(uint16_t sensor, uint8_t entry) {
  devTree_->AddSensorEntryNode(sensor, entry);
}

void TfrmTraf::AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) {
  devTree_->AddSensorRepeaterNode(sensor, repeater);
}

void TfrmTraf::ShowSensor(const SensorShow& show) {
  if (show.Sensor >= model_.SensorCount) return;
  devTree_->ShowSensorNodes(show);
  // The list re-sorts when the row's new values are shown (coalesced flush).
  const int row = listModel_->RowOfSensor(show.Sensor);
  if (row >= 0) listModel_->SetRow(row, ShownSensorRow(model_.Sensors[show.Sensor], show.Sensor, show.Age));
}

void TfrmTraf::SetCountCaption(uint32_t readCount) {
  listModel_->SetCaption(SensorColumn::Count, CountColumnCaption(readCount));
}

void TfrmTraf::SetExpiryPeriod(int milliseconds) {
  // Setting the interval of a running QTimer restarts its count, so an unchanged period is left
  // alone.
  if (tmrExpire->interval() != milliseconds) tmrExpire->setInterval(milliseconds);
}

void TfrmTraf::EnableByEntry() { mniByEntry->setEnabled(true); }

// Nothing to prepare; aged rows collect in the list model.
void TfrmTraf::BeginAgeing() {}

void TfrmTraf::ShowAge(uint16_t sensor, int32_t age, bool runAvgChanged) {
  const int row = listModel_->RowOfSensor(sensor);
  if (row < 0 || sensor >= model_.SensorCount) return;
  // Starts from the row's latest values, including changes not yet flushed, so ageing does not
  // undo them.
  SensorRow values = listModel_->LatestRow(row);
  AgeSensorRow(values, model_.Sensors[sensor], age, runAvgChanged);
  listModel_->SetRow(row, values);
}

// The aged rows are shown, and re-sorted, with the next flush.
void TfrmTraf::EndAgeing() {}

// ---- commands ----

void TfrmTraf::lvDevColumnClick(int column) {
  // A column without a SensorColumn is ignored.
  if (const std::optional<SensorColumn> clicked = ColumnAt(column)) sortProxy_->ColumnClick(*clicked);
}

void TfrmTraf::lvDevSelectItem() {
  const QModelIndexList rows = lvDev->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  // The selected row is a proxy row; SensorAt maps it to the sensor index.
  const uint16_t sensor = sortProxy_->SensorAt(rows.first().row());
  if (sensor != NoSensor) devTree_->SelectSensor(sensor);
}

void TfrmTraf::pmiHistClick() {
  const QModelIndexList rows = lvDev->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const uint16_t sensor = sortProxy_->SensorAt(rows.first().row());
  // Rejects NoSensor as well as a row whose sensor lies beyond the table.
  if (sensor >= model_.SensorCount) return;
  frmHist_->ShowHistory(model_, &model_.Sensors[sensor], clock_.Now());
  ShowModal(*frmHist_);
}

void TfrmTraf::mniExportSerNoClick() { ShowModal(*frmExport_); }

void TfrmTraf::miAboutClick() { ShowModal(*frmAbout_); }

void TfrmTraf::mniClearAllClick() {
  core_->ClearAll();
  listModel_->Clear();
  devTree_->ClearAll();
  // Expiry returns to its default period along with the cleared tables.
  SetExpiryPeriod(DefaultExpiryMs);
}

void TfrmTraf::mniByEntryClick() {
  std::string filter = core_->EntryFilter;
  // A confirmed choice sets the filter and shows it in the status bar; the tables are cleared
  // either way.
  if (SelectEntry(core_->EntryNames(), filter, this)) {
    core_->EntryFilter = filter;
    StatusBar1->setText(Latin1(filter));
  }
  mniClearAllClick();
}

QString TfrmTraf::StatusText() const { return StatusBar1->text(); }

// Qt has already toggled the check mark; the pane (and with it its splitter handle)
// follows it.
void TfrmTraf::mniLogClick() { reLog->setVisible(mniLog->isChecked()); }

void TfrmTraf::pmiPrint1Click() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  ShowModal(dialog);
  // Printing happens only when the dialog result is Accepted, whatever the ShowModal hook did.
  if (dialog.result() == QDialog::Accepted) PrintLog(printer);
}

void TfrmTraf::PrintLog(QPrinter& printer) {
  // Pending lines are flushed first, so the print includes them.
  FlushLog();
  printer.setDocName(QStringLiteral("Traffic Log ") + Latin1(LogTime()));
  reLog->print(&printer);
}

void TfrmTraf::pmiClear1Click() {
  pendingLog_.clear();
  // Pending lines are dropped too, so none reappears on the next flush.
  reLog->clear();
  logLineCount_ = 0;
}

void TfrmTraf::pmiSelectAll1Click() {
  // Flushed first, so the selection covers every line.
  FlushLog();
  reLog->selectAll();
}

void TfrmTraf::pmiCopyClick() { reLog->copy(); }

void TfrmTraf::ShowHelpPlaceholder(const QString& what) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Traffic Help"),
                              what + QStringLiteral("\n\nThe help pages are not part of this "
                                                    "version yet (help file: ") +
                                  Latin1(helpFile_) + QStringLiteral(")."),
                              QMessageBox::Ok, this);
  // Deletes itself when closed, since nothing keeps the pointer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);  // the monitor stays usable behind it
  box->show();
}

void TfrmTraf::miContentsClick() { ShowHelpPlaceholder(QStringLiteral("Help contents")); }

void TfrmTraf::miTopicSearchClick() { ShowHelpPlaceholder(QStringLiteral("Topic search")); }

// Each expiry tick is handled by the core.
void TfrmTraf::tmrExpireTimer() { core_->ExpiryTick(); }

// A file that cannot be written now is tried again at the next tick.
void TfrmTraf::tmrLogTimer() { TrafficLog::WriteLog(logFileName_, model_, clock_.Now()); }

}  // namespace traffic
