/*
 * Shows a fixed-size window listing every export field as a ticked checkbox and, on Save, writes
 * the model's table to a CSV file the user names. Save reads the ticks through TickedFields, warns
 * and stays open when none is ticked, asks for a path through the overridable AskFileName (set up
 * by SetupExportDialog), then calls ExportToFile and closes with accept. All of Save runs inside
 * the ErrorReporter's Guard, so a throw from the write skips accept and is reported instead.
 */
#include "traffic/ExportDialog.h"

#include "traffic/ErrorReporter.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "helpview/ContextHelp.h"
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
}  // namespace

void SetupExportDialog(QFileDialog& dialog) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);  // the folder must exist; the file need not
  dialog.setDirectory(QString::fromLocal8Bit(toolkit::ProgramDir()));
  dialog.setDefaultSuffix(ExportSuffix);
  dialog.setNameFilter(ExportFilter);
  // Passing false keeps the overwrite confirmation on.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

ExportDialog::ExportDialog(const TrafficModel& model, ErrorReporter& errors, QWidget* parent)
    : QDialog(parent), model_(model), errors_(errors) {
  setWindowTitle("Export");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  helpview::SetHelpContext(this, HelpContext);
  setFixedSize(ClientWidth, ClientHeight);

  // Created without a parent; adding it to the dialog's layout below reparents it to this dialog.
  fields_ = new QTreeWidget;
  fields_->setObjectName("fields");
  fields_->setRootIsDecorated(false);
  fields_->setHeaderLabels({"Included Fields"});
  fields_->setColumnWidth(0, FieldColumnWidth);
  fields_->setSelectionMode(QAbstractItemView::SingleSelection);

  auto* buttonPanel = new QWidget;
  buttonPanel->setFixedHeight(ButtonPanelHeight);
  auto* save = new QPushButton("&Save");
  save->setObjectName("saveButton");
  save->setDefault(true);
  auto* cancel = new QPushButton("&Cancel");
  cancel->setObjectName("cancelButton");
  auto* buttons = new QHBoxLayout(buttonPanel);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fields_, 1);
  layout->addWidget(buttonPanel);

  connect(save, &QPushButton::clicked, this, &ExportDialog::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  ListFields();
}

void ExportDialog::ListFields() {
  fields_->clear();
  // One row per caption, in ExportFieldCaptions order, so row i stands for field i in
  // TickedFields.
  for (const char* caption : ExportFieldCaptions) {
    auto* item = new QTreeWidgetItem(fields_, QStringList(caption));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
  }
  // topLevelItem(0) is null when there are no captions, which leaves no current item.
  fields_->setCurrentItem(fields_->topLevelItem(0));
}

ExportFields ExportDialog::TickedFields() const {
  ExportFields fields{};
  // Both bounds are checked: rows past ExportFieldCount are ignored, and fields without a row keep
  // their value-initialised state.
  for (int i = 0; i < ExportFieldCount && i < fields_->topLevelItemCount(); ++i)
    fields[i] = fields_->topLevelItem(i)->checkState(0) == Qt::Checked;
  return fields;
}

QString ExportDialog::AskFileName() {
  QFileDialog dialog(this);
  SetupExportDialog(dialog);
  // A cancel and an accept with no selected file both come back as an empty string, which Save
  // treats as nothing to do.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void ExportDialog::ShowWarning(const QString& caption, const QString& text) {
  QMessageBox::warning(this, caption, text);
}

void ExportDialog::Save() {
  errors_.Guard([this] {
    const ExportFields fields = TickedFields();
    if (!AnyExportField(fields)) {
      ShowWarning(NoFieldCaption, NoFieldText);
      return;
    }
    const QString path = AskFileName();
    if (path.isEmpty()) return;
    // A write error leaves here: the window stays open and the error is reported.
    ExportToFile(QFile::encodeName(path).toStdString(), model_, fields);
    accept();
  });
}

}  // namespace traffic
