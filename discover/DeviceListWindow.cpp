#include "discover/DeviceListWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "discover/DiscRespEvent.h"
#include "discover/PropertiesWindow.h"
#include "discover/DiscoverApplication.h"
#include "discover/Launcher.h"
#include "discover/DiscoveryPass.h"
#include "toolkit/Text.h"
#include "toolkit/ErrorLog.h"
#include "toolkit/Paths.h"

namespace discover {

namespace {

constexpr int ClientWidth = 591;
constexpr int ClientHeight = 498;
const char* const BaseCaption = "Discover";
const char* const FilterItems[] = {"All", "Krelo Manager", "Tessar Manager", "Applications",
                                   "Ethernet Krelo Repeater", "Dovrane"};
// The filter offers "All" and types 1..4; the last type has no devices to show.
constexpr int RemovedFilterItem = 5;
const char* const ColumnTitles[DeviceColumnCount] = {"Type", "Name", "Serial No", "IP Address"};
constexpr int ColumnWidths[DeviceColumnCount] = {38, 150, 125, 100};
constexpr int RecordRole = Qt::UserRole;

QString Latin1(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QStringList ToQStringList(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& s : items) list << Latin1(s);
  return list;
}

// Rows compare by the clicked column's text, letters a..z folded, then by code.
class TDeviceItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return toolkit::CompareTextAscii(text(column).toLatin1().toStdString(),
                            other.text(column).toLatin1().toStdString()) < 0;
  }
};

}  // namespace

TfrmMain::TfrmMain(const TMainOptions& options, QWidget* parent) : QWidget(parent), options_(options) {
  if (!options_.Launcher) ownLauncher_ = std::make_unique<TDesktopLauncher>();
  launcher_ = options_.Launcher ? options_.Launcher : ownLauncher_.get();
  if (!options_.ErrorLog) ownErrorLog_ = std::make_unique<toolkit::ErrorLog>();
  errorLog_ = options_.ErrorLog ? options_.ErrorLog : ownErrorLog_.get();
  programDir_ = options_.ProgramDir.empty() ? toolkit::ProgramDir() : options_.ProgramDir;
  BuildControls();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  DeviceList_.Clear();
  if (Pass_) {
    Pass_->Close();
    Pass_.reset();
  }
  Ini_.Close();
}

void TfrmMain::BuildControls() {
  setWindowTitle(BaseCaption);
  resize(ClientWidth, ClientHeight);

  GroupBox = new QGroupBox(this);
  Label1 = new QLabel("View by Type:", GroupBox);
  cbListBy = new QComboBox(GroupBox);
  cbListBy->setEditable(true);
  cbListBy->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : FilterItems) cbListBy->addItem(item);

  lvFound = new QTreeWidget(GroupBox);
  lvFound->setColumnCount(DeviceColumnCount);
  QStringList titles;
  for (const char* t : ColumnTitles) titles << t;
  lvFound->setHeaderLabels(titles);
  for (int c = 0; c < DeviceColumnCount; ++c) lvFound->setColumnWidth(c, ColumnWidths[c]);
  lvFound->setRootIsDecorated(false);
  lvFound->setUniformRowHeights(true);
  lvFound->setSelectionMode(QAbstractItemView::SingleSelection);
  lvFound->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFound->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvFound->setSortingEnabled(false);
  lvFound->header()->setSectionsClickable(true);
  lvFound->setStyleSheet("QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
  lvFound->setContextMenuPolicy(Qt::CustomContextMenu);

  Label2 = new QLabel("Total:", GroupBox);
  lbTotal = new QLabel("0", GroupBox);
  btnReaquire = new QPushButton("Refresh", GroupBox);
  Label3 = new QLabel("Supports Krelo Manager v2.6 or greater.", this);

  pmOptions = new QMenu(this);
  pmBrowse = pmOptions->addAction("Browse");
  pmHyperTerminal = pmOptions->addAction("HyperTerminal");
  pmTelnet = pmOptions->addAction("Telnet");
  pmTraffic = pmOptions->addAction("Traffic");
  pmBrk = pmOptions->addSeparator();
  pmProperties = pmOptions->addAction("Properties");

  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(Label1);
  filterRow->addWidget(cbListBy, 1);
  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(Label2);
  bottomRow->addWidget(lbTotal);
  bottomRow->addStretch(1);
  bottomRow->addWidget(btnReaquire);
  auto* box = new QVBoxLayout(GroupBox);
  box->addLayout(filterRow);
  box->addWidget(lvFound, 1);
  box->addLayout(bottomRow);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox, 1);
  layout->addWidget(Label3);

  connect(cbListBy, &QComboBox::currentTextChanged, this, &TfrmMain::cbListByChange);
  connect(lvFound->header(), &QHeaderView::sectionClicked, this, &TfrmMain::lvFoundColumnClick);
  connect(lvFound, &QTreeWidget::itemDoubleClicked, this, &TfrmMain::lvFoundDblClick);
  connect(lvFound, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pmOptions->popup(lvFound->viewport()->mapToGlobal(pos)); });
  connect(btnReaquire, &QPushButton::clicked, this, &TfrmMain::btnReaquireClick);
  connect(pmBrowse, &QAction::triggered, this, &TfrmMain::pmBrowseClick);
  connect(pmHyperTerminal, &QAction::triggered, this, &TfrmMain::pmHyperTerminalClick);
  connect(pmTelnet, &QAction::triggered, this, &TfrmMain::pmTelnetClick);
  connect(pmTraffic, &QAction::triggered, this, &TfrmMain::pmTrafficClick);
  connect(pmProperties, &QAction::triggered, this, &TfrmMain::pmPropertiesClick);
}

void TfrmMain::FormCreate() {
  {
    const QSignalBlocker quiet(cbListBy);
    cbListBy->setCurrentIndex(0);
    cbListBy->removeItem(RemovedFilterItem);
  }
  const QFileInfo traffic(Latin1(toolkit::WithTrailingSeparator(programDir_) + TrafficProgramName));
  if (!traffic.isFile() || !traffic.isExecutable()) pmTraffic->setVisible(false);
  // An error from here on is logged and the window opens without the rest.
  try {
    Ini_.Open(options_.SettingsFile);
    setup_ = ResolveSetup(Ini_, options_.Args);
    setWindowTitle(windowTitle() + " - " + ModeName(setup_.Mode));
    StartPass();
  } catch (...) {
    errorLog_->Append(std::current_exception());
  }
}

void TfrmMain::StartPass() {
  Pass_ = std::make_unique<TUDP_Disc_Pass>(setup_.Mode);
  if (setup_.Mode == DiscoveryMode::ScanRange) Pass_->SetRange(setup_.Range.Start, setup_.Range.End);
  Pass_->Open(setup_.Port);
  Pass_->AddListener(this, WM_UDPDISCRESP);
  Pass_->Start(PassInterval);
}

void TfrmMain::customEvent(QEvent* event) {
  if (event->type() != WM_UDPDISCRESP) {
    QWidget::customEvent(event);
    return;
  }
  qCDebug(lcApp) << "WMUDPDiscResp";
  AddDevice(static_cast<const TUDPDiscRespEvent*>(event)->Rec);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (Pass_) Pass_->Close();
  QWidget::closeEvent(event);
}

int TfrmMain::FilterIndex() const {
  // The item whose text the combo shows: typing or completing an item's whole text selects
  // that item, any other text of the user's own selects none (-1).
  return cbListBy->findText(cbListBy->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void TfrmMain::AddDevice(const DeviceRecord& rec) {
  const DeviceList::Outcome added = DeviceList_.Add(rec, FilterIndex());
  if (added.Result != DeviceList::AddResult::Added) return;
  QStringList texts;
  for (const std::string& t : DeviceRowTexts(rec)) texts << Latin1(t);
  auto* item = new TDeviceItem(texts);
  item->setData(0, RecordRole, static_cast<qulonglong>(added.Index));
  lvFound->addTopLevelItem(item);
  lbTotal->setText(QString::number(lvFound->topLevelItemCount()));
}

void TfrmMain::Reacquire() {
  DeviceList_.Clear();
  lvFound->clear();
  lbTotal->setText(QString::number(lvFound->topLevelItemCount()));
  if (Pass_) Pass_->SendRequest();
}

const DeviceRecord* TfrmMain::RecordOf(const QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  bool ok = false;
  const qulonglong index = item->data(0, RecordRole).toULongLong(&ok);
  return ok && index < DeviceList_.Count() ? &DeviceList_.At(index) : nullptr;
}

const DeviceRecord* TfrmMain::SelectedRecord() const {
  const QList<QTreeWidgetItem*> selected = lvFound->selectedItems();
  return selected.isEmpty() ? nullptr : RecordOf(selected.first());
}

void TfrmMain::lvFoundColumnClick(int column) {
  SortColumn_ = column;
  lvFound->sortItems(column, Qt::AscendingOrder);
}

void TfrmMain::lvFoundDblClick() { pmBrowseClick(); }
void TfrmMain::btnReaquireClick() { Reacquire(); }
void TfrmMain::cbListByChange() { Reacquire(); }

void TfrmMain::pmBrowseClick() {
  const DeviceRecord* rec = SelectedRecord();
  if (!rec) return;
  const QString url = Latin1(BrowseUrl(*rec));
  const QString failure = launcher_->OpenUrl(url);
  if (!failure.isEmpty())
    LogError("ELaunchError", "Unable to open " + url.toStdString() + ": " + failure.toStdString());
}

void TfrmMain::pmHyperTerminalClick() { StartTool(ToolHyperTerminal); }
void TfrmMain::pmTelnetClick() { StartTool(ToolTelnet); }

void TfrmMain::pmTrafficClick() {
  const DeviceRecord* rec = SelectedRecord();
  if (!rec) return;
  Launch(TrafficCommand(toolkit::WithTrailingSeparator(programDir_) + TrafficProgramName, *rec));
}

void TfrmMain::pmPropertiesClick() {
  const DeviceRecord* rec = SelectedRecord();
  if (!rec) return;
  ShowDeviceProperties(*rec, this);
}

void TfrmMain::StartTool(const char* tool) {
  const DeviceRecord* rec = SelectedRecord();
  if (!rec) return;
  const LaunchCommand cmd = ToolCommand(Ini_.ReadToolCommand(tool), *rec);
  if (cmd.Program.empty()) {
    LogError("ELaunchError", std::string("No program to start for ") + tool +
                                 ": set one in the [Tools] section of the settings file");
    return;
  }
  Launch(cmd);
}

void TfrmMain::Launch(const LaunchCommand& cmd) {
  const QString failure = launcher_->StartProgram(Latin1(cmd.Program), ToQStringList(cmd.Args));
  if (failure.isEmpty()) return;
  LogError("ELaunchError", "Unable to start " + cmd.Program + ": " + failure.toStdString());
}

void TfrmMain::LogError(const std::string& className, const std::string& message) const {
  errorLog_->Append(className, message);
}

}  // namespace discover
