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
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "discover/DesktopLauncher.h"
#include "discover/DiscoveryPass.h"
#include "discover/Latin1.h"
#include "discover/LogCategories.h"
#include "discover/PropertiesWindow.h"
#include "discover/core/DeviceTexts.h"
#include "discover/core/DiscoverOptions.h"
#include "toolkit/Paths.h"
#include "toolkit/Text.h"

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
const char* const LaunchErrorClass = "ELaunchError";

QStringList ToQStringList(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& s : items) list << Latin1(s);
  return list;
}

// Rows compare by the clicked column's text, letters a..z folded, then by code.
class DeviceItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return toolkit::CompareTextAscii(text(column).toLatin1().toStdString(),
                                     other.text(column).toLatin1().toStdString()) < 0;
  }
};

QLabel* NamedLabel(const char* text, const char* objectName, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  return label;
}

QAction* NamedAction(QMenu* menu, const char* text, const char* objectName) {
  QAction* action = menu->addAction(text);
  action->setObjectName(objectName);
  return action;
}

}  // namespace

DeviceListWindow::DeviceListWindow(const Options& options, QWidget* parent) : QWidget(parent), options_(options) {
  if (!options_.ProgramLauncher) ownLauncher_ = std::make_unique<DesktopLauncher>();
  launcher_ = options_.ProgramLauncher ? options_.ProgramLauncher : ownLauncher_.get();
  if (!options_.ErrorLog) ownErrorLog_ = std::make_unique<toolkit::ErrorLog>();
  errorLog_ = options_.ErrorLog ? options_.ErrorLog : ownErrorLog_.get();
  programDir_ = options_.ProgramDir.empty() ? toolkit::ProgramDir() : options_.ProgramDir;
  BuildWidgets();
  StartDiscovery();
}

DeviceListWindow::~DeviceListWindow() {
  if (pass_) pass_->Close();
}

void DeviceListWindow::BuildWidgets() {
  setWindowTitle(BaseCaption);
  resize(ClientWidth, ClientHeight);

  auto* deviceGroup = new QGroupBox(this);
  deviceGroup->setObjectName("deviceGroup");
  QLabel* filterCaption = NamedLabel("View by Type:", "typeFilterCaption", deviceGroup);
  typeFilter_ = new QComboBox(deviceGroup);
  typeFilter_->setObjectName("typeFilter");
  typeFilter_->setEditable(true);
  typeFilter_->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : FilterItems) typeFilter_->addItem(item);

  deviceList_ = new QTreeWidget(deviceGroup);
  deviceList_->setObjectName("deviceList");
  deviceList_->setColumnCount(DeviceColumnCount);
  QStringList titles;
  for (const char* title : ColumnTitles) titles << title;
  deviceList_->setHeaderLabels(titles);
  for (int c = 0; c < DeviceColumnCount; ++c) deviceList_->setColumnWidth(c, ColumnWidths[c]);
  deviceList_->setRootIsDecorated(false);
  deviceList_->setUniformRowHeights(true);
  deviceList_->setSelectionMode(QAbstractItemView::SingleSelection);
  deviceList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  deviceList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  deviceList_->setSortingEnabled(false);
  deviceList_->header()->setSectionsClickable(true);
  deviceList_->setStyleSheet(
      "QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
  deviceList_->setContextMenuPolicy(Qt::CustomContextMenu);

  QLabel* totalCaption = NamedLabel("Total:", "totalCaption", deviceGroup);
  totalLabel_ = NamedLabel("0", "totalLabel", deviceGroup);
  auto* refreshButton = new QPushButton("Refresh", deviceGroup);
  refreshButton->setObjectName("refreshButton");
  QLabel* supportNote = NamedLabel("Supports Krelo Manager v2.6 or greater.", "supportNote", this);

  deviceMenu_ = new QMenu(this);
  deviceMenu_->setObjectName("deviceMenu");
  QAction* browseAction = NamedAction(deviceMenu_, "Browse", "browseAction");
  QAction* terminalAction = NamedAction(deviceMenu_, "HyperTerminal", "hyperTerminalAction");
  QAction* telnetAction = NamedAction(deviceMenu_, "Telnet", "telnetAction");
  trafficAction_ = NamedAction(deviceMenu_, "Traffic", "trafficAction");
  deviceMenu_->addSeparator();
  QAction* propertiesAction = NamedAction(deviceMenu_, "Properties", "propertiesAction");

  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filterCaption);
  filterRow->addWidget(typeFilter_, 1);
  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(totalCaption);
  bottomRow->addWidget(totalLabel_);
  bottomRow->addStretch(1);
  bottomRow->addWidget(refreshButton);
  auto* box = new QVBoxLayout(deviceGroup);
  box->addLayout(filterRow);
  box->addWidget(deviceList_, 1);
  box->addLayout(bottomRow);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(deviceGroup, 1);
  layout->addWidget(supportNote);

  connect(typeFilter_, &QComboBox::currentTextChanged, this, Command(&DeviceListWindow::Refresh));
  connect(deviceList_->header(), &QHeaderView::sectionClicked, this, &DeviceListWindow::SortByColumn);
  connect(deviceList_, &QTreeWidget::itemDoubleClicked, this, Command(&DeviceListWindow::Browse));
  connect(deviceList_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { deviceMenu_->popup(deviceList_->viewport()->mapToGlobal(pos)); });
  connect(refreshButton, &QPushButton::clicked, this, Command(&DeviceListWindow::Refresh));
  connect(browseAction, &QAction::triggered, this, Command(&DeviceListWindow::Browse));
  connect(terminalAction, &QAction::triggered, this, Command(&DeviceListWindow::OpenTerminal));
  connect(telnetAction, &QAction::triggered, this, Command(&DeviceListWindow::OpenTelnet));
  connect(trafficAction_, &QAction::triggered, this, Command(&DeviceListWindow::OpenTraffic));
  connect(propertiesAction, &QAction::triggered, this, Command(&DeviceListWindow::ShowProperties));
}

std::function<void()> DeviceListWindow::Command(void (DeviceListWindow::*command)()) {
  return [this, command] {
    try {
      (this->*command)();
    } catch (...) {
      ReportError(std::current_exception());
    }
  };
}

void DeviceListWindow::ReportError(std::exception_ptr error) const { errorLog_->Append(error); }

void DeviceListWindow::StartDiscovery() {
  {
    const QSignalBlocker quiet(typeFilter_);
    typeFilter_->setCurrentIndex(0);
    typeFilter_->removeItem(RemovedFilterItem);
  }
  const QFileInfo traffic(Latin1(toolkit::WithTrailingSeparator(programDir_) + TrafficProgramName));
  if (!traffic.isFile() || !traffic.isExecutable()) trafficAction_->setVisible(false);
  // An error from here on is logged and the window opens without the rest.
  try {
    settings_.Open(options_.SettingsFile);
    const DiscoverySetup setup = ResolveSetup(settings_, options_.Args);
    setWindowTitle(windowTitle() + " - " + ModeName(setup.Mode));
    StartPass(setup);
  } catch (...) {
    ReportError(std::current_exception());
  }
}

// The window listens from the moment the pass is open: a pass that cannot be opened
// lists nothing and sends nothing.
void DeviceListWindow::StartPass(const DiscoverySetup& setup) {
  pass_ = new DiscoveryPass(setup.Mode, this);
  if (setup.Mode == DiscoveryMode::ScanRange) pass_->SetRange(setup.Range.Start, setup.Range.End);
  pass_->Open(setup.Port);
  connect(pass_, &DiscoveryPass::deviceFound, this,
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
}

void DeviceListWindow::closeEvent(QCloseEvent* event) {
  if (pass_) pass_->Close();
  QWidget::closeEvent(event);
}

int DeviceListWindow::FilterIndex() const {
  // The item whose text the combo shows: typing or completing an item's whole text selects
  // that item, any other text of the user's own selects none (NoType).
  return typeFilter_->findText(typeFilter_->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void DeviceListWindow::AddDevice(const DeviceRecord& record) {
  qCDebug(lcApp) << "WMUDPDiscResp";
  const DeviceList::Outcome added = devices_.Add(record, FilterIndex());
  if (added.Result != DeviceList::AddResult::Added) return;
  QStringList texts;
  for (const std::string& text : DeviceRowTexts(record)) texts << Latin1(text);
  auto* item = new DeviceItem(texts);
  item->setData(0, RecordRole, static_cast<qulonglong>(added.Index));
  deviceList_->addTopLevelItem(item);
  totalLabel_->setText(QString::number(deviceList_->topLevelItemCount()));
}

void DeviceListWindow::Refresh() {
  devices_.Clear();
  deviceList_->clear();
  totalLabel_->setText(QString::number(deviceList_->topLevelItemCount()));
  if (pass_) pass_->SendRequest();
}

const DeviceRecord* DeviceListWindow::RecordOf(const QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  bool ok = false;
  const qulonglong index = item->data(0, RecordRole).toULongLong(&ok);
  return ok && index < devices_.Count() ? &devices_.At(index) : nullptr;
}

const DeviceRecord* DeviceListWindow::SelectedRecord() const {
  const QList<QTreeWidgetItem*> selected = deviceList_->selectedItems();
  return selected.isEmpty() ? nullptr : RecordOf(selected.first());
}

void DeviceListWindow::SortByColumn(int column) { deviceList_->sortItems(column, Qt::AscendingOrder); }

void DeviceListWindow::Browse() {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  const QString url = Latin1(BrowseUrl(*record));
  const QString failure = launcher_->OpenUrl(url);
  if (!failure.isEmpty())
    LogError(LaunchErrorClass, "Unable to open " + url.toStdString() + ": " + failure.toStdString());
}

void DeviceListWindow::OpenTerminal() { StartTool(ToolHyperTerminal); }

void DeviceListWindow::OpenTelnet() { StartTool(ToolTelnet); }

void DeviceListWindow::OpenTraffic() {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  Launch(TrafficCommand(toolkit::WithTrailingSeparator(programDir_) + TrafficProgramName, *record));
}

void DeviceListWindow::ShowProperties() {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  PropertiesWindow::ShowModal(*record, this);
}

void DeviceListWindow::StartTool(const char* tool) {
  const DeviceRecord* record = SelectedRecord();
  if (!record) return;
  const LaunchCommand command = ToolCommand(settings_.ReadToolCommand(tool), *record);
  if (command.Program.empty()) {
    LogError(LaunchErrorClass, std::string("No program to start for ") + tool +
                                   ": set one in the [Tools] section of the settings file");
    return;
  }
  Launch(command);
}

void DeviceListWindow::Launch(const LaunchCommand& command) {
  const QString failure = launcher_->StartProgram(Latin1(command.Program), ToQStringList(command.Args));
  if (failure.isEmpty()) return;
  LogError(LaunchErrorClass, "Unable to start " + command.Program + ": " + failure.toStdString());
}

void DeviceListWindow::LogError(const std::string& className, const std::string& message) const {
  errorLog_->Append(className, message);
}

}  // namespace discover
