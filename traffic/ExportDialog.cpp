#include "traffic/ExportDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "toolkit/Text.h"
#include "toolkit/Paths.h"

namespace traffic {

namespace {
constexpr int ClientWidth = 221;
constexpr int ClientHeight = 278;
constexpr int ButtonPanelHeight = 47;
constexpr int FieldColumnWidth = 190;
const char* const NoFieldCaption = "Selection Error";
const char* const NoFieldText = "You must select at least one of the fields to export";
const char* const ExportSuffix = "csv";
const char* const ExportFilter = "Comma Separated Variable files (*.csv)";

void ShowWarningBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::warning(parent, caption, text);
}
}  // namespace

void SetupExportDialog(QFileDialog& dialog) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);  // the folder must exist; the file need not
  dialog.setDirectory(QString::fromLocal8Bit(toolkit::ProgramDir()));
  dialog.setDefaultSuffix(ExportSuffix);
  dialog.setNameFilter(ExportFilter);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

QString AskExportFileName(QWidget* parent) {
  QFileDialog dialog(parent);
  SetupExportDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

ExportDialog::ExportDialog(const TrafficModel& model, QWidget* parent)
    : QDialog(parent), AskFileName(AskExportFileName), ShowWarning(ShowWarningBox), model_(model) {
  setWindowTitle("Export");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setProperty("HelpContext", HelpContext);
  setFixedSize(ClientWidth, ClientHeight);

  lvInclude = new QTreeWidget;
  lvInclude->setRootIsDecorated(false);
  lvInclude->setHeaderLabels({"Included Fields"});
  lvInclude->setColumnWidth(0, FieldColumnWidth);
  lvInclude->setSelectionMode(QAbstractItemView::SingleSelection);

  auto* pnlBtn = new QWidget;
  pnlBtn->setFixedHeight(ButtonPanelHeight);
  btnSave = new QPushButton("&Save");
  btnSave->setDefault(true);
  btnCancel = new QPushButton("&Cancel");
  auto* buttons = new QHBoxLayout(pnlBtn);
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lvInclude, 1);
  layout->addWidget(pnlBtn);

  connect(btnSave, &QPushButton::clicked, this, &ExportDialog::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

void ExportDialog::FormCreate() {
  lvInclude->clear();
  for (const char* caption : ExportFieldCaptions) {
    auto* item = new QTreeWidgetItem(lvInclude, QStringList(caption));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
  }
  lvInclude->setCurrentItem(lvInclude->topLevelItem(0));
}

ExportFields ExportDialog::TickedFields() const {
  ExportFields fields{};
  for (int i = 0; i < ExportFieldCount && i < lvInclude->topLevelItemCount(); ++i)
    fields[i] = lvInclude->topLevelItem(i)->checkState(0) == Qt::Checked;
  return fields;
}

void ExportDialog::btnSaveClick() {
  const ExportFields fields = TickedFields();
  if (!AnyExportField(fields)) {
    ShowWarning(this, NoFieldCaption, NoFieldText);
    return;
  }
  const QString path = AskFileName(this);
  if (path.isEmpty()) return;
  // Throws on a write error: the window stays open, the application reports it.
  ExportToFile(QFile::encodeName(path).toStdString(), model_, fields);
  accept();
}

}  // namespace traffic
