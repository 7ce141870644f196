#pragma once
// "Export": writes the sensor table as a comma-separated file with the ticked fields.
// The ticks live as long as the window, i.e. the whole run.
#include <QDialog>
#include <QString>

#include "traffic/core/ExportFile.h"

class QFileDialog;
class QTreeWidget;

namespace traffic {

class ErrorReporter;

class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int HelpContext = 14;

  // A file that cannot be written is reported to errors; the window then stays open.
  ExportDialog(const TrafficModel& model, ErrorReporter& errors, QWidget* parent = nullptr);

  ExportFields TickedFields() const;
  // The Save button: asks for the file and writes it.
  void Save();

 protected:
  // The file to write; empty when cancelled. Tests answer instead of a file dialog.
  virtual QString AskFileName();
  // A warning message box (caption, text).
  virtual void ShowWarning(const QString& caption, const QString& text);

 private:
  void ListFields();

  const TrafficModel& model_;
  ErrorReporter& errors_;
  QTreeWidget* fields_;
};

// The save dialog of the export: program folder, "csv" suffix, *.csv filter, asks
// before overwriting, existing folders only.
void SetupExportDialog(QFileDialog& dialog);

}  // namespace traffic
