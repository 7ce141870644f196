/*
 * Walk Test window: the user names sensors by serial number and starts a walk; each reception of
 * those sensors is written to a CSV file, rung with a chime, counted on a large figure per path
 * and shown in a row per sensor. Start parses the numbers, makes sure the last walk's file has
 * nothing left unsaved, picks the file and resets the figures and rows. OnReception gives each
 * stored reception to the WalkTest, which returns a count only for receptions that belong to the
 * walk. A repeating timer refreshes the per-minute figures while walking and a single-shot timer
 * ends the highlight of heard rows. MayClose guards each step that drops the file: unwritten
 * receptions are saved elsewhere, discarded or the step is cancelled.
 */
#include "traffic/WalkTestWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "helpview/ContextHelp.h"
#include "toolkit/DateTime.h"
#include "traffic/Latin1Text.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/WalkFile.h"

namespace traffic {

namespace {
constexpr int FormWidth = 620;
constexpr int FormHeight = 520;
constexpr int FiguresPerRow = 3;
constexpr qreal FigurePointSize = 30;
const char* const FileFilter = "Comma-separated files (*.csv);;All files (*)";
const char* const DefaultFileName = "walk.csv";
const char* const AtPattern = "hh:nn:ss";

// This order must match ColumnCaptions and ColumnWidths.
enum Column { SensorColumn, SerialColumn, PathColumn, AtColumn, PerMinuteColumn, HeardColumn, ColumnCount };
const char* const ColumnCaptions[ColumnCount] = {"Sensor", "SerialNo", "Path", "At", "Per minute", "Heard"};
constexpr int ColumnWidths[ColumnCount] = {120, 130, 120, 70, 75, 50};

const QColor FlashColour(255, 214, 0);
const QColor ProblemColour(180, 0, 0);
}  // namespace

// The chime used unless SetChime installs another.
void WalkChime::Ring() { QApplication::beep(); }

WalkTestWindow::WalkTestWindow(const TrafficModel& model, const toolkit::Clock& clock, QWidget* parent)
    : QDialog(parent), model_(model), clock_(clock) {
  setWindowTitle("Walk Test");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  helpview::SetHelpContext(this, HelpContext);
  resize(FormWidth, FormHeight);
  // The layout is installed first: the Build methods reach it through layout().
  auto* layout = new QVBoxLayout(this);
  BuildControls();
  BuildFigures();
  BuildSensorRows();
  status_ = new QLabel;
  status_->setObjectName("walkStatus");
  status_->setWordWrap(true);
  // Selectable, so a file error can be copied.
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(status_);

  countTimer_ = new QTimer(this);
  countTimer_->setObjectName("countTimer");
  countTimer_->setInterval(CountIntervalMs);
  connect(countTimer_, &QTimer::timeout, this, &WalkTestWindow::ShowCounts);
  flashTimer_ = new QTimer(this);
  flashTimer_->setObjectName("flashTimer");
  flashTimer_->setSingleShot(true);
  flashTimer_->setInterval(FlashMs);
  connect(flashTimer_, &QTimer::timeout, this, &WalkTestWindow::EndFlash);
  // Controls start in the idle state, with Save As off because there is no file yet.
  EnableControls();
}

WalkTestWindow::~WalkTestWindow() = default;

void WalkTestWindow::BuildControls() {
  auto* grid = new QGridLayout;
  serials_ = new QLineEdit;
  serials_->setObjectName("serialNumbers");
  serials_->setPlaceholderText("Serial numbers, separated by commas");
  fileName_ = new QLineEdit;
  fileName_->setObjectName("walkFile");
  fileName_->setPlaceholderText("Chosen when the walk starts");
  browse_ = new QPushButton("&Browse...");
  browse_->setObjectName("browseButton");
  start_ = new QPushButton("&Start");
  start_->setObjectName("startButton");
  start_->setDefault(true);
  saveAs_ = new QPushButton("Save &As...");
  saveAs_->setObjectName("saveAsButton");
  auto* sensorsLabel = new QLabel("Se&nsors:");
  sensorsLabel->setBuddy(serials_);
  auto* fileLabel = new QLabel("&File:");
  fileLabel->setBuddy(fileName_);
  grid->addWidget(sensorsLabel, 0, 0);
  grid->addWidget(serials_, 0, 1);
  grid->addWidget(start_, 0, 2);
  grid->addWidget(fileLabel, 1, 0);
  grid->addWidget(fileName_, 1, 1);
  grid->addWidget(browse_, 1, 2);
  grid->addWidget(saveAs_, 1, 3);
  // The cast holds because the constructor installed a QVBoxLayout before calling this.
  static_cast<QVBoxLayout*>(layout())->addLayout(grid);
  // One button starts and stops the walk; its text follows walking_ in EnableControls.
  connect(start_, &QPushButton::clicked, this, [this] { walking_ ? Stop() : Start(); });
  connect(browse_, &QPushButton::clicked, this, &WalkTestWindow::Browse);
  connect(saveAs_, &QPushButton::clicked, this, &WalkTestWindow::SaveAs);
}

// Many paths scroll instead of growing the window past the screen.
void WalkTestWindow::BuildFigures() {
  auto* box = new QWidget;
  box->setObjectName("figures");
  figures_ = new QGridLayout(box);
  figures_->setAlignment(Qt::AlignTop);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setWidget(box);
  static_cast<QVBoxLayout*>(layout())->addWidget(scroll, 2);
}

void WalkTestWindow::BuildSensorRows() {
  sensorRows_ = new QTreeWidget;
  sensorRows_->setObjectName("walkedSensors");
  sensorRows_->setRootIsDecorated(false);
  sensorRows_->setUniformRowHeights(true);
  sensorRows_->setSelectionMode(QAbstractItemView::NoSelection);
  sensorRows_->setColumnCount(ColumnCount);
  QStringList captions;
  for (const char* c : ColumnCaptions) captions << c;
  sensorRows_->setHeaderLabels(captions);
  for (int i = 0; i < ColumnCount; ++i) sensorRows_->setColumnWidth(i, ColumnWidths[i]);
  static_cast<QVBoxLayout*>(layout())->addWidget(sensorRows_, 1);
}

// ---- commands ----

void WalkTestWindow::Propose(const std::vector<int64_t>& serials) {
  // During a walk, or for an empty proposal, the typed numbers are left alone.
  if (walking_ || serials.empty()) return;
  serials_->setText(Latin1(SerialNumbersText(serials)));
}

void WalkTestWindow::SetChime(WalkChime* chime) { chime_ = chime ? chime : &bell_; }

void WalkTestWindow::Start() {
  if (walking_) return;
  // Refused holds the parts that are no serial number; only the first is reported.
  const SerialNumberList list = ParseSerialNumbers(FromLatin1(serials_->text()));
  if (!list.Refused.empty()) {
    status_->setText("Not a serial number: " + Latin1(list.Refused.front()) +
                     ". Type 1 to 16 hexadecimal digits for each sensor, separated by commas.");
    return;
  }
  if (list.Serials.empty()) {
    status_->setText("Select the sensors to walk in the sensor list, or type their serial numbers, then Start.");
    return;
  }
  if (!MayClose()) return;  // the last walk's receptions go nowhere unasked
  std::string path = FromLatin1(fileName_->text().trimmed());
  if (path.empty()) {
    // An empty file field means asking now; cancelling leaves everything as it was.
    const std::optional<std::string> chosen = AskFile("Walk Test File");
    if (!chosen) return;
    path = *chosen;
    fileName_->setText(Latin1(path));
  }
  // A new WalkTest starts the counts from zero.
  walk_ = WalkTest(list.Serials);
  file_ = std::make_unique<WalkFile>(path);
  file_->Flush();  // the header now: a file that cannot be written shows at once
  // Each label's parent is its tile, so the whole tile goes; deleteLater waits until control
  // returns to the event loop.
  for (auto& [known, label] : figureLabels_) label->parentWidget()->deleteLater();
  figureLabels_.clear();
  FillSensorRows(list.Serials);
  walking_ = true;
  countTimer_->start();
  EnableControls();
  ShowStatus();
}

void WalkTestWindow::Stop() {
  if (!walking_) return;
  walking_ = false;
  countTimer_->stop();
  // Stopping writes what is pending; a failure shows in the status.
  if (file_) file_->Flush();
  EnableControls();
  ShowStatus();
}

void WalkTestWindow::Browse() {
  if (const std::optional<std::string> path = AskFile("Walk Test File")) fileName_->setText(Latin1(*path));
}

// The whole walk goes into another file, for instance after the first one failed.
void WalkTestWindow::SaveAs() {
  // Before the first walk there is no file to move.
  if (!file_) return;
  const std::optional<std::string> path = AskFile("Save Walk As");
  if (!path) return;
  file_->MoveTo(*path);
  fileName_->setText(Latin1(*path));
  ShowStatus();
}

bool WalkTestWindow::MayClose() {
  if (!file_ || file_->Flush()) return true;  // a file that works again takes them all
  ShowStatus();
  for (;;) {
    switch (AskUnsaved()) {
      case UnsavedChoice::Cancel: return false;
      case UnsavedChoice::Discard:
        // Discard ends the walk and drops the file with its unwritten receptions; Save As turns
        // off.
        Stop();
        file_.reset();
        status_->clear();
        EnableControls();
        return true;
      case UnsavedChoice::Save:
        SaveAs();
        // A cancelled file dialog or a new file that also fails leaves receptions unwritten, and
        // the question comes again.
        if (file_->Unwritten() == 0) return true;
        break;  // cancelled, or that file fails too: asked again
    }
  }
}

void WalkTestWindow::reject() {
  // Escape and the close button both go through reject, so both ask first.
  if (MayClose()) QDialog::reject();
}

WalkTestWindow::UnsavedChoice WalkTestWindow::AskUnsaved() {
  const std::size_t rows = file_->Unwritten();
  // For example 3 gives "3 receptions".
  const QString receptions = rows == 1 ? QStringLiteral("1 reception") : QStringLiteral("%1 receptions").arg(rows);
  QMessageBox box(QMessageBox::Question, windowTitle(),
                  QStringLiteral("%1 of the walk could not be written to %2. Save the walk in another file?")
                      .arg(receptions, Latin1(file_->Path())),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save: return UnsavedChoice::Save;
    case QMessageBox::Discard: return UnsavedChoice::Discard;
    // Escape or closing the box counts as Cancel.
    default: return UnsavedChoice::Cancel;
  }
}

std::optional<std::string> WalkTestWindow::AskFile(const QString& title) {
  const QString path =
      QFileDialog::getSaveFileName(this, title, QString::fromLatin1(DefaultFileName), QString::fromLatin1(FileFilter));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return std::nullopt;
  return path.toLocal8Bit().toStdString();
}

// ---- receptions ----

void WalkTestWindow::OnReception(int32_t read) {
  // The range check comes before the model's ring is read at read.
  if (!walking_ || read < 0 || read >= MaxReads) return;
  const WalkReception reception = ReceptionOf(model_, read);
  const std::optional<int32_t> count = walk_.Hear(reception);
  // A reception that gets no count (not part of the walk) writes nothing and rings nothing.
  if (!count) return;
  file_->Add(WalkCsvRow(reception, *count));
  ShowReception(reception, *count);
  chime_->Ring();
  ShowStatus();
}

void WalkTestWindow::ShowReception(const WalkReception& reception, int32_t count) {
  const WalkPath path{reception.SerialNumber, reception.EntryId, reception.Repeater};
  // The figure shows the count Hear returned until the next count tick replaces it.
  FigureOf({path, reception.EntryName, count})->setText(QString::number(count));
  QTreeWidgetItem* row = RowOf(reception.SerialNumber);
  if (!row) return;
  // An empty name in the reception keeps the name already in the row.
  if (!reception.Name.empty()) row->setText(SensorColumn, Latin1(reception.Name));
  row->setText(PathColumn, Latin1(PathCaption(reception.EntryName, reception.Repeater)));
  row->setText(AtColumn, Latin1(toolkit::FormatDateTime(AtPattern, reception.Time)));
  row->setText(PerMinuteColumn, QString::number(count));
  // Heard lives only in the cell text: it is read back and raised by one, starting from the "0"
  // FillSensorRows writes.
  row->setText(HeardColumn, QString::number(row->text(HeardColumn).toLongLong() + 1));
  for (int c = 0; c < ColumnCount; ++c) row->setBackground(c, FlashColour);
  // Restarting the one timer lengthens the flash, and EndFlash then clears every row at once.
  flashTimer_->start();
}

void WalkTestWindow::EndFlash() {
  for (int i = 0; i < sensorRows_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = sensorRows_->topLevelItem(i);
    for (int c = 0; c < ColumnCount; ++c) row->setBackground(c, QBrush());
  }
}

void WalkTestWindow::ShowCounts() {
  // Every path's last-minute count at the clock's current time.
  for (const WalkPathCount& path : walk_.Counts(clock_.Now()))
    FigureOf(path)->setText(QString::number(path.LastMinute));
}

// The large figure of a path, made when the path is first heard.
QLabel* WalkTestWindow::FigureOf(const WalkPathCount& path) {
  // Linear search over the tiles made so far; the same path always gets the same label.
  for (auto& [known, label] : figureLabels_)
    if (known == path.Path) return label;
  std::string caption = PathCaption(path.EntryName, path.Path.Repeater);
  // With more than one sensor the caption starts with the sensor's row name, or its serial text,
  // and ": ".
  if (walk_.Serials().size() > 1) {
    QTreeWidgetItem* row = RowOf(path.Path.SerialNumber);
    caption = (row ? FromLatin1(row->text(SensorColumn)) : SerialNumberText(path.Path.SerialNumber)) + ": " + caption;
  }
  auto* tile = new QWidget;
  auto* column = new QVBoxLayout(tile);
  auto* name = new QLabel(Latin1(caption));
  name->setObjectName("pathCaption");
  name->setAlignment(Qt::AlignCenter);
  auto* figure = new QLabel;
  figure->setObjectName("pathFigure");
  figure->setAlignment(Qt::AlignCenter);
  QFont big = figure->font();
  big.setPointSizeF(FigurePointSize);
  big.setBold(true);
  figure->setFont(big);
  figure->setToolTip("Receptions in the last minute");
  column->addWidget(figure);
  column->addWidget(name);
  // Tiles fill rows of FiguresPerRow: the fourth path (at 3) lands in row 1, column 0.
  const int at = static_cast<int>(figureLabels_.size());
  figures_->addWidget(tile, at / FiguresPerRow, at % FiguresPerRow);
  figureLabels_.emplace_back(path.Path, figure);
  return figure;
}

// ---- rows and status ----

void WalkTestWindow::FillSensorRows(const std::vector<int64_t>& serials) {
  sensorRows_->clear();
  for (const int64_t serial : serials) {
    const std::optional<uint16_t> known = model_.FindSensor(serial);
    // A serial the model does not know shows its serial text as the name.
    const std::string name = known ? DisplayName(model_.Sensors[*known]) : SerialNumberText(serial);
    auto* row = new QTreeWidgetItem(QStringList{Latin1(name), Latin1(SerialNumberText(serial))});
    // The number itself is kept in UserRole, so RowOf matches by value, not by text.
    row->setData(SerialColumn, Qt::UserRole, QVariant::fromValue<qint64>(serial));
    row->setText(HeardColumn, "0");
    sensorRows_->addTopLevelItem(row);
  }
}

QTreeWidgetItem* WalkTestWindow::RowOf(int64_t serial) const {
  for (int i = 0; i < sensorRows_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = sensorRows_->topLevelItem(i);
    if (row->data(SerialColumn, Qt::UserRole).toLongLong() == serial) return row;
  }
  return nullptr;
}

void WalkTestWindow::ShowStatus() {
  if (!file_) return;
  QPalette palette = status_->palette();
  // Red while the file has a problem, the normal text colour otherwise.
  palette.setColor(QPalette::WindowText, file_->Problem().empty() ? palette.color(QPalette::Text) : ProblemColour);
  status_->setPalette(palette);
  if (!file_->Problem().empty()) {
    status_->setText(Latin1(file_->Problem()));
    return;
  }
  const QString rows = QString::number(file_->Rows()) + " receptions written to " + Latin1(file_->Path());
  const std::size_t sensors = walk_.Serials().size();
  const QString walked = QString::number(sensors) + (sensors == 1 ? " sensor" : " sensors");
  // For example "Walking 2 sensors: 15 receptions written to walk.csv."
  status_->setText(walking_ ? QStringLiteral("Walking %1: %2.").arg(walked, rows)
                            : QStringLiteral("Walk ended: %1.").arg(rows));
}

void WalkTestWindow::EnableControls() {
  start_->setText(walking_ ? "&Stop" : "&Start");
  serials_->setEnabled(!walking_);
  fileName_->setEnabled(!walking_);
  browse_->setEnabled(!walking_);
  // Save As stays available after the walk ends, as long as a file exists.
  saveAs_->setEnabled(file_ != nullptr);
}

void WalkTestWindow::hideEvent(QHideEvent* event) {
  // Closing the window ends the walk; minimising the main window does not.
  if (!event->spontaneous()) Stop();
  QDialog::hideEvent(event);
}

}  // namespace traffic
