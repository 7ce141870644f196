#include "traffic/MainWindow.h"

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
#include "traffic/DeviceTree.h"
#include "traffic/core/TrafficLog.h"
#include "traffic/core/TrafficCore.h"
#include "traffic/SensorListModel.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"
#include "traffic/AboutDialog.h"
#include "traffic/SerialDialog.h"
#include "traffic/TcpDialog.h"
#include "traffic/ExportDialog.h"
#include "traffic/HistoryWindow.h"
#include "traffic/EntryChoiceDialog.h"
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
const std::array<int, SensorColumnCount> ColumnWidths = {125, 80, 80, 80, 60, 75};

// Help contexts of the controls and menu items, kept for the help window.
constexpr const char* HelpContextProperty = "HelpContext";

constexpr const char* FixedEndpoint = "127.0.0.1|1070";
constexpr int FixedTcpItems = 2;  // "Select TCP/IP" and FixedEndpoint always stay

QString Latin1(const std::string& text) { return QString::fromLatin1(text); }

// Menu texts treat '&' as an accelerator mark; these captions must read as written.
QString LiteralMenuText(const std::string& text) {
  return Latin1(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind(toolkit::PathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void SetHelpContext(QObject* object, int context) {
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

MainWindow::MainWindow(const MainWindowSetup& setup, QWidget* parent)
    : QMainWindow(parent),
      clock_(*setup.Clock),
      model_(*setup.Model),
      programPath_(setup.ProgramPath) {
  setWindowTitle(QStringLiteral("Traffic"));
  resize(WindowWidth, WindowHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  ShowModal = [](QDialog& dialog) { dialog.exec(); };
  BuildWidgets();
  BuildMenus();
  BuildPopupMenus();
  core_ = std::make_unique<TrafficCore>(model_, *this, clock_);
  devTree_ = std::make_unique<DeviceTree>(tvDev, model_);

  tmrExpire = new QTimer(this);
  tmrExpire->setInterval(DefaultExpiryMs);
  connect(tmrExpire, &QTimer::timeout, this, &MainWindow::tmrExpireTimer);
  tmrLog = new QTimer(this);
  connect(tmrLog, &QTimer::timeout, this, &MainWindow::tmrLogTimer);
  logFlush_.setSingleShot(true);
  logFlush_.setInterval(SensorListModel::FlushIntervalMs);
  connect(&logFlush_, &QTimer::timeout, this, &MainWindow::FlushLog);

  FormCreate(setup);
  tmrExpire->start();

  // The other windows, in the program's order; each keeps its controls for the run.
  frmAbout_ = new AboutDialog(this);
  frmHist_ = new HistoryWindow(this);
  frmHist_->SetDuplicateTest(
      [this](int32_t older, int32_t newer) { return core_->IsDuplicate(older, newer); });
  frmConnTcp_ = new TcpDialog(this);
  frmConnSer_ = new SerialDialog(this);
  frmConnSer_->SetPortLookup([this](int port) { return settings_->ReadSerialDevice(port); });
  frmExport_ = new ExportDialog(model_, this);
}

MainWindow::~MainWindow() {
  // Links must not call back into a window that is going away.
  for (auto& link : links_) {
    link->OnLine = nullptr;
    link->OnState = nullptr;
    link->OnMessage = nullptr;
  }
  links_.clear();
}

// ---- building ----

void MainWindow::BuildWidgets() {
  listModel_ = new SensorListModel(this);
  sortProxy_ = new SensorSortProxy(listModel_, this);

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
  connect(lvDev->header(), &QHeaderView::sectionClicked, this, &MainWindow::lvDevColumnClick);
  connect(lvDev, &QTreeView::doubleClicked, this, &MainWindow::pmiHistClick);
  connect(lvDev->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::lvDevSelectItem);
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
  Splitter2->setSizes({ListWidth, WindowWidth - ListWidth});
  Splitter1 = new QSplitter(Qt::Vertical);
  Splitter1->setHandleWidth(Splitter1Width);
  Splitter1->addWidget(Splitter2);
  Splitter1->addWidget(reLog);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setSizes({WindowHeight - LogHeight, LogHeight});
  setCentralWidget(Splitter1);

  StatusBar1 = new QLabel;
  StatusBar1->setObjectName("StatusBar1");
  statusBar()->addWidget(StatusBar1, 1);
}

void MainWindow::BuildMenus() {
  BuildFileMenu();
  BuildEditMenu();
  BuildViewMenu();
  BuildConnectMenu();
  BuildHelpMenu();
}

void MainWindow::BuildFileMenu() {
  miFile = menuBar()->addMenu(QStringLiteral("&File"));
  SetHelpContext(miFile->menuAction(), 13);
  mniExportSerNo = AddItem(miFile, "&Export", 14);
  miExit = AddItem(miFile, "E&xit", 15);
  connect(mniExportSerNo, &QAction::triggered, this, &MainWindow::mniExportSerNoClick);
  connect(miExit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::BuildEditMenu() {
  Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
  SetHelpContext(Edit1->menuAction(), 16);
  mniClearAll = AddItem(Edit1, "Clear &All", 17);
  connect(mniClearAll, &QAction::triggered, this, &MainWindow::mniClearAllClick);
}

void MainWindow::BuildViewMenu() {
  mniView = menuBar()->addMenu(QStringLiteral("&View"));
  SetHelpContext(mniView->menuAction(), 18);
  mniLog = AddItem(mniView, "&Log", 19);
  mniLog->setCheckable(true);
  mniLog->setChecked(false);
  mniByEntry = mniView->addAction(QStringLiteral("&By Entry..."));
  mniByEntry->setEnabled(false);
  connect(mniLog, &QAction::triggered, this, &MainWindow::mniLogClick);
  connect(mniByEntry, &QAction::triggered, this, &MainWindow::mniByEntryClick);
}

void MainWindow::BuildConnectMenu() {
  miConn = menuBar()->addMenu(QStringLiteral("&Connect"));
  SetHelpContext(miConn->menuAction(), 20);
  mniOpen1 = AddSubmenu(miConn, "&Open", 21);
  mniSerial = AddItem(mniOpen1, "&Serial", 21);
  connect(mniSerial, &QAction::triggered, this, &MainWindow::mniSerialClick);

  // Captions here carry no '&': they are endpoints and read back as written.
  mniTcpIp = AddSubmenu(mniOpen1, "TCP/IP", 21);
  mnSelectTCPIP = mniTcpIp->addAction(QStringLiteral("Select TCP/IP"));
  QFont bold = mnSelectTCPIP->font();
  bold.setBold(true);
  mnSelectTCPIP->setFont(bold);
  mniTcpIp->setDefaultAction(mnSelectTCPIP);
  connect(mnSelectTCPIP, &QAction::triggered, this, &MainWindow::mniTcpIpClick);
  mnDefault = mniTcpIp->addAction(LiteralMenuText(FixedEndpoint));
  mnDefault->setData(QString::fromLatin1(FixedEndpoint));
  connect(mnDefault, &QAction::triggered, this, [this] { mnIPMenuClick(mnDefault); });

  mniClose = AddSubmenu(miConn, "&Close", 22);
  mniClose->setEnabled(false);
  // The submenu's own item runs the close handler as it opens, as it always did.
  connect(mniClose, &QMenu::aboutToShow, this,
          [this] { mniCloseClick(mniClose->menuAction()); });
}

void MainWindow::BuildHelpMenu() {
  miHelp = menuBar()->addMenu(QStringLiteral("&Help"));
  SetHelpContext(miHelp->menuAction(), 23);
  miContents = AddItem(miHelp, "Contents", 24);
  miTopicSearch = AddItem(miHelp, "Topic Search", 25);
  miAbout = AddItem(miHelp, "About", 26);
  connect(miContents, &QAction::triggered, this, &MainWindow::miContentsClick);
  connect(miTopicSearch, &QAction::triggered, this, &MainWindow::miTopicSearchClick);
  connect(miAbout, &QAction::triggered, this, &MainWindow::miAboutClick);
}

void MainWindow::BuildPopupMenus() {
  pmLog = new QMenu(this);
  pmiPrint1 = pmLog->addAction(QStringLiteral("Print"));
  pmiClear1 = pmLog->addAction(QStringLiteral("Clear"));
  pmiSelectAll1 = pmLog->addAction(QStringLiteral("Select All"));
  pmiCopy = pmLog->addAction(QStringLiteral("Copy"));
  connect(pmiPrint1, &QAction::triggered, this, &MainWindow::pmiPrint1Click);
  connect(pmiClear1, &QAction::triggered, this, &MainWindow::pmiClear1Click);
  connect(pmiSelectAll1, &QAction::triggered, this, &MainWindow::pmiSelectAll1Click);
  connect(pmiCopy, &QAction::triggered, this, &MainWindow::pmiCopyClick);

  pmLvDev = new QMenu(this);
  pmiClear = pmLvDev->addAction(QStringLiteral("Clear"));
  pmiClear->setVisible(false);  // kept hidden; it never did anything
  pmiHist = pmLvDev->addAction(QStringLiteral("History"));
  connect(pmiHist, &QAction::triggered, this, &MainWindow::pmiHistClick);
}

// ---- start-up ----

void MainWindow::FormCreate(const MainWindowSetup& setup) {
  helpFile_ = FolderOf(programPath_) + "Traffic.hlp";
  settings_ = OpenSettingsFile(programPath_);
  ReadSettings();
  RebuildIpMenu();
  reLog->setVisible(false);
  pmiClear1Click();
  AddLogLine("");
  WriteTableSizes();
  devTree_->Reset();
  Kinds();  // built once, before the first line is decoded
  core_->EntryFilter.clear();
  LocalPort = DefaultLocalPort;
  OpenCommandLineLinks(setup.Arguments);
}

void MainWindow::ReadSettings() {
  core_->DuplicateTimeSec = settings_->ReadDuplicateTimeSec();
  core_->DuplicateCRCCheck = settings_->ReadDuplicateCRCCheck();
  const int logRateSec = settings_->ReadLogRateSec();
  core_->Points2Average = settings_->ReadPoints2Average();
  StartLogTimer(logRateSec);
}

void MainWindow::StartLogTimer(int logRateSec) {
  if (logRateSec <= 0) {
    tmrLog->stop();
    return;
  }
  logFileName_ = MakeLogFileName(LogBaseName(programPath_));
  tmrLog->start(logRateSec * MsPerSecond);
}

void MainWindow::WriteTableSizes() {
  const TableSizes sizes = ModelTableSizes();
  AddLogLine("Entries Size: " + std::to_string(sizes.Entries));
  AddLogLine("Repeats Size: " + std::to_string(sizes.Repeaters));
  AddLogLine("Sensors Size: " + std::to_string(sizes.Sensors));
  AddLogLine("NdSerNo Size: " + std::to_string(sizes.SerialIndexNodes));
  AddLogLine("Reads Size: " + std::to_string(sizes.Reads));
}

void MainWindow::OpenCommandLineLinks(const std::vector<std::string>& arguments) {
  const CommandLine commandLine = ParseCommandLine(arguments, LocalPort);
  LocalPort = commandLine.LocalRelayPort;
  for (const LinkRequest& request : commandLine.Links) OpenTcpLink(request.Host, request.Port);
}

// ---- links ----

ReceiverLink& MainWindow::AdoptLink(std::unique_ptr<ReceiverLink> link) {
  link->OnLine = [this](ReceiverLink& from, const std::string& line) {
    return DecodeLine(line, LineOrigin{EntryOrdinal(from.MenuPosition()), from.Description()},
                      *core_);
  };
  link->OnState = [this](ReceiverLink& from, LinkState state) { LinkStateChanged(from, state); };
  link->OnMessage = [this](const std::string& text) { AddLogLine(text); };
  links_.push_back(std::move(link));
  return *links_.back();
}

void MainWindow::DropLink(ReceiverLink& link) {
  auto it = std::find_if(links_.begin(), links_.end(),
                         [&](const std::unique_ptr<ReceiverLink>& l) { return l.get() == &link; });
  if (it != links_.end()) links_.erase(it);
}

void MainWindow::OpenTcpLink(const std::string& host, int port) {
  auto link = std::make_unique<TcpLink>();
  link->SetAddress(host, port);
  AdoptLink(std::move(link)).Open();
}

std::optional<TcpChoice> MainWindow::AskTcp() {
  return AskTcpAddress ? AskTcpAddress() : frmConnTcp_->Ask();
}

std::optional<SerialChoice> MainWindow::AskSerial() {
  return AskSerialPort ? AskSerialPort() : frmConnSer_->Ask();
}

void MainWindow::mniSerialClick() {
  auto owned = std::make_unique<SerialLink>();
  SerialLink& link = *owned;
  link.AskPort = [this] { return AskSerial(); };
  link.PortLookup = [this](int port) { return settings_->ReadSerialDevice(port); };
  AdoptLink(std::move(owned));
  bool opening = false;
  try {
    opening = link.Open();
  } catch (...) {
    DropLink(link);  // the port could not be opened: the link stays closed
    throw;
  }
  if (!opening) {
    DropLink(link);
    return;
  }
  if (!link.ChosenDevice().empty()) settings_->WriteSerialDevice(link.Port(), link.ChosenDevice());
}

void MainWindow::mniTcpIpClick() {
  auto owned = std::make_unique<TcpLink>();
  TcpLink& link = *owned;
  link.AskAddress = [this] { return AskTcp(); };
  AdoptLink(std::move(owned));
  if (!link.Open()) {
    DropLink(link);
    return;
  }
  // Remembered as soon as the dialog was confirmed; a refused write leaves here with
  // the link already opening and the menu as it was.
  settings_->AddIPAddress(EndpointText(link.Address(), link.Port()));
  RebuildIpMenu();
}

void MainWindow::mnIPMenuClick(QAction* item) {
  const LinkRequest endpoint = ParseEndpoint(item->data().toString().toLatin1().toStdString());
  OpenTcpLink(endpoint.Host, endpoint.Port);
}

void MainWindow::RebuildIpMenu() {
  std::vector<std::string> endpoints;
  settings_->ReadIPAddresses(endpoints);
  const QList<QAction*> items = mniTcpIp->actions();
  for (int i = FixedTcpItems; i < items.size(); ++i) {
    mniTcpIp->removeAction(items[i]);
    delete items[i];
  }
  for (const std::string& endpoint : endpoints) {
    QAction* item = mniTcpIp->addAction(LiteralMenuText(endpoint));
    item->setData(Latin1(endpoint));
    connect(item, &QAction::triggered, this, [this, item] { mnIPMenuClick(item); });
  }
}

void MainWindow::LinkStateChanged(ReceiverLink& link, LinkState state) {
  const QString description = Latin1(link.Description());
  if (state == LinkState::Open && !link.MenuItem) {
    QAction* item = new QAction(LiteralMenuText(link.Description()), mniClose);
    mniClose->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { mniCloseClick(item); });
    link.MenuItem = item;
    setWindowTitle(windowTitle() + QLatin1Char(' ') + description);
  } else if (state != LinkState::Open && link.MenuItem) {
    if (state == LinkState::Closed) {
      QString caption = windowTitle();
      const int at = caption.indexOf(description);
      if (at >= 0) setWindowTitle(caption.remove(at, description.size()));
    }
    QAction* item = link.MenuItem;
    mniClose->removeAction(item);
    item->deleteLater();  // we may be inside this item's own click
    link.MenuItem = nullptr;
  }
  RenumberCloseItems();
  mniClose->setEnabled(!mniClose->actions().isEmpty());
}

void MainWindow::RenumberCloseItems() {
  const QList<QAction*> items = mniClose->actions();
  for (auto& link : links_) link->MenuIndex = link->MenuItem ? items.indexOf(link->MenuItem) : -1;
}

ReceiverLink* MainWindow::LinkOfItem(QAction* item) const {
  for (const auto& link : links_) {
    if (link->MenuItem == item) return link.get();
  }
  return nullptr;
}

void MainWindow::mniCloseClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (!item) {
    AddLogLine("Bad Sender passed to mniCloseClick");
    return;
  }
  if (!mniClose->actions().contains(item)) {
    AddLogLine("Bad MenuItem passed to mniCloseClick");
    return;
  }
  if (ReceiverLink* link = LinkOfItem(item)) link->Close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  const QList<QAction*> items = mniClose->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (ReceiverLink* link = LinkOfItem(*it)) link->Close();
  }
  event->accept();
}

// ---- what the core shows ----

std::string MainWindow::LogTime() const { return toolkit::FormatDateTime("hh:nn:ss", clock_.Now()); }

void MainWindow::AddLogLine(const std::string& msg) {
  pendingLog_.append(msg.empty() ? QString() : Latin1(LogTime() + " " + msg));
  if (!logFlush_.isActive()) logFlush_.start();
}

// Lines are shown newest first; a batch goes in with one insertion at the top.
void MainWindow::FlushLog() {
  logFlush_.stop();
  if (pendingLog_.isEmpty()) return;
  QStringList newestFirst;
  newestFirst.reserve(pendingLog_.size());
  for (auto it = pendingLog_.crbegin(); it != pendingLog_.crend(); ++it) newestFirst.append(*it);
  QString text = newestFirst.join(QLatin1Char('\n'));
  if (logLineCount_ > 0) text += QLatin1Char('\n');
  QTextCursor cursor(reLog->document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(text);
  logLineCount_ += pendingLog_.size();
  pendingLog_.clear();
}

QStringList MainWindow::LogLines() {
  FlushLog();
  if (logLineCount_ == 0) return {};
  return reLog->toPlainText().split(QLatin1Char('\n'));
}

void MainWindow::FlushDisplay() {
  listModel_->Flush();
  FlushLog();
}

void MainWindow::AddEntryNode(uint8_t entry) {
  AddLogLine("Adding Entry " + std::to_string(entry));
  devTree_->AddEntryNode(entry);
}

void MainWindow::AddRepeaterNode(uint8_t repeater) {
  AddLogLine("Adding Repeater " + std::to_string(repeater));
  devTree_->AddRepeaterNode(repeater);
}

void MainWindow::AddSensorRow(uint16_t sensor) {
  if (sensor >= model_.SensorCount) return;
  SensorRecord& record = model_.Sensors[sensor];
  const SensorRow row = NewSensorRow(record, sensor);
  listModel_->AddRow(row);
  devTree_->AddSensorNodes(sensor, row.Caption);
  listModel_->SetCaption(SensorColumn::Sensor, SensorColumnCaption(model_.SensorCount));
}

void MainWindow::AddSensorEntryNode(uint16_t sensor, uint8_t entry) {
  devTree_->AddSensorEntryNode(sensor, entry);
}

void MainWindow::AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) {
  devTree_->AddSensorRepeaterNode(sensor, repeater);
}

void MainWindow::ShowSensor(const SensorShow& show) {
  if (show.Sensor >= model_.SensorCount) return;
  devTree_->ShowSensorNodes(show);
  // The list re-sorts when the row's new values are shown (coalesced flush).
  const int row = listModel_->RowOfSensor(show.Sensor);
  if (row >= 0) listModel_->SetRow(row, ShownSensorRow(model_.Sensors[show.Sensor], show.Sensor, show.Age));
}

void MainWindow::SetCountCaption(uint32_t readCount) {
  listModel_->SetCaption(SensorColumn::Count, CountColumnCaption(readCount));
}

void MainWindow::SetExpiryPeriod(int milliseconds) {
  if (tmrExpire->interval() != milliseconds) tmrExpire->setInterval(milliseconds);
}

void MainWindow::EnableByEntry() { mniByEntry->setEnabled(true); }

void MainWindow::BeginAgeing() {}

void MainWindow::ShowAge(uint16_t sensor, int32_t age, bool runAvgChanged) {
  const int row = listModel_->RowOfSensor(sensor);
  if (row < 0 || sensor >= model_.SensorCount) return;
  SensorRow values = listModel_->LatestRow(row);
  AgeSensorRow(values, model_.Sensors[sensor], age, runAvgChanged);
  listModel_->SetRow(row, values);
}

// The aged rows are shown, and re-sorted, with the next flush.
void MainWindow::EndAgeing() {}

// ---- commands ----

void MainWindow::lvDevColumnClick(int column) {
  if (const std::optional<SensorColumn> clicked = ColumnAt(column)) sortProxy_->ColumnClick(*clicked);
}

void MainWindow::lvDevSelectItem() {
  const QModelIndexList rows = lvDev->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const uint16_t sensor = sortProxy_->SensorAt(rows.first().row());
  if (sensor != NoSensor) devTree_->SelectSensor(sensor);
}

void MainWindow::pmiHistClick() {
  const QModelIndexList rows = lvDev->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const uint16_t sensor = sortProxy_->SensorAt(rows.first().row());
  if (sensor >= model_.SensorCount) return;
  frmHist_->ShowHistory(model_, &model_.Sensors[sensor], clock_.Now());
  ShowModal(*frmHist_);
}

void MainWindow::mniExportSerNoClick() { ShowModal(*frmExport_); }

void MainWindow::miAboutClick() { ShowModal(*frmAbout_); }

void MainWindow::mniClearAllClick() {
  core_->ClearAll();
  listModel_->Clear();
  devTree_->ClearAll();
  SetExpiryPeriod(DefaultExpiryMs);
}

void MainWindow::mniByEntryClick() {
  std::string filter = core_->EntryFilter;
  if (SelectEntry(core_->EntryNames(), filter, this)) {
    core_->EntryFilter = filter;
    StatusBar1->setText(Latin1(filter));
  }
  mniClearAllClick();
}

QString MainWindow::StatusText() const { return StatusBar1->text(); }

// Qt has already toggled the check mark; the pane (and with it its splitter handle)
// follows it.
void MainWindow::mniLogClick() { reLog->setVisible(mniLog->isChecked()); }

void MainWindow::pmiPrint1Click() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  ShowModal(dialog);
  if (dialog.result() == QDialog::Accepted) PrintLog(printer);
}

void MainWindow::PrintLog(QPrinter& printer) {
  FlushLog();
  printer.setDocName(QStringLiteral("Traffic Log ") + Latin1(LogTime()));
  reLog->print(&printer);
}

void MainWindow::pmiClear1Click() {
  pendingLog_.clear();
  reLog->clear();
  logLineCount_ = 0;
}

void MainWindow::pmiSelectAll1Click() {
  FlushLog();
  reLog->selectAll();
}

void MainWindow::pmiCopyClick() { reLog->copy(); }

void MainWindow::ShowHelpPlaceholder(const QString& what) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Traffic Help"),
                              what + QStringLiteral("\n\nThe help pages are not part of this "
                                                    "version yet (help file: ") +
                                  Latin1(helpFile_) + QStringLiteral(")."),
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);  // the monitor stays usable behind it
  box->show();
}

void MainWindow::miContentsClick() { ShowHelpPlaceholder(QStringLiteral("Help contents")); }

void MainWindow::miTopicSearchClick() { ShowHelpPlaceholder(QStringLiteral("Topic search")); }

void MainWindow::tmrExpireTimer() { core_->ExpiryTick(); }

// A file that cannot be written now is tried again at the next tick.
void MainWindow::tmrLogTimer() { TrafficLog::WriteLog(logFileName_, model_, clock_.Now()); }

}  // namespace traffic
