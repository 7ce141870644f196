#pragma once
// "Export": writes the sensor table as a comma-separated file with the fields ticked
// in lvInclude. The ticks live as long as the window, i.e. the whole run.
#include <QDialog>
#include <QString>
#include <functional>

#include "traffic/core/ExportFile.h"
#include "toolkit/Error.h"

class QPushButton;
class QTreeWidget;
class QFileDialog;

namespace traffic {

class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  // Asks for the file to write; an empty result means cancelled.
  using TAskFileName = std::function<QString(QWidget* parent)>;
  // Shows a warning message box (caption, text).
  using TShowWarning = std::function<void(QWidget* parent, const QString& caption,
                                          const QString& text)>;

  static constexpr int HelpContext = 14;

  ExportDialog(const TrafficModel& model, QWidget* parent = nullptr);

  // Replaceable so that tests need neither a file dialog nor a message box.
  TAskFileName AskFileName;
  TShowWarning ShowWarning;

  ExportFields TickedFields() const;

  QTreeWidget* lvInclude;
  QPushButton* btnSave;
  QPushButton* btnCancel;

 public slots:
  // Throws toolkit::Error when the file cannot be written; the window then stays open.
  void btnSaveClick();

 private:
  void FormCreate();

  const TrafficModel& model_;
};

// The save dialog of the export: program folder, "csv" suffix, *.csv filter, asks
// before overwriting, existing folders only.
void SetupExportDialog(QFileDialog& dialog);
// Runs that dialog; empty when cancelled.
QString AskExportFileName(QWidget* parent);

}  // namespace traffic
