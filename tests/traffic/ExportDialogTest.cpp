// The export window offscreen: ticks, the "Selection Error" path, cancel, save, errors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "RecordingErrors.h"
#include "traffic/ExportDialog.h"
#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"
#include "toolkit/Paths.h"

using namespace traffic;

namespace {
// The export window with the file name and warnings answered by the test; with
// RealWarnings set it shows its own warning box.
class AnsweredExportDialog : public ExportDialog {
 public:
  using ExportDialog::ExportDialog;
  // The file name that AskFileName hands back. The cancel test leaves it at its default and
  // expects a Rejected result, a window still open and no file written.
  QString Answer;
  // Counts AskFileName calls. It stays 0 when the empty-selection check stops Save before the file
  // question, and becomes 1 when the question is asked once.
  int Asked = 0;
  // Off by default, so warnings are only recorded. One test sets it to reach the base class's real
  // message box.
  bool RealWarnings = false;
  // Each entry is caption and text joined by "|", so one vector comparison checks both strings at
  // once.
  std::vector<QString> Warnings;

 protected:
  QString AskFileName() override {
    ++Asked;
    return Answer;
  }
  // Forwards to the base class when RealWarnings is set; otherwise it records the warning and
  // shows nothing.
  void ShowWarning(const QString& caption, const QString& text) override {
    if (RealWarnings) return ExportDialog::ShowWarning(caption, text);
    Warnings.push_back(caption + "|" + text);
  }
};

class ExportDialogTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (model, errors, form), so the dialog's constructor
  // already has a model and an error sink to bind to.
  ExportDialogTest() : model(TrafficModel::Create()), form(*model, errors) {
    // Takes the slot at SensorCount and then counts it, so the export has exactly one row. That
    // row is "Tank", and the CSV saved later shows its Total Count as 2.
    SensorRecord& s = model->Sensors[model->SensorCount++];
    s = SensorRecord{};
    s.SerialNumber = 0x1234;
    s.Kind = 10;
    std::strcpy(s.Name, "Tank");
    s.Stats = {toolkit::EncodeDateTime(2024, 3, 5, 14, 7, 9), 2, 0, 30.0f, 30.0f, 30, 30};
  }

  // Deletes the CSV after every test. Otherwise the file written by the save test could make
  // another test's "no file exists" check fail.
  ~ExportDialogTest() override { std::filesystem::remove(Path().toStdString()); }

  // The process id in the name keeps test runs that execute at the same time from sharing one
  // file.
  static QString Path() {
    return QString::fromStdString(
        (std::filesystem::temp_directory_path() / ("fmexport_" + std::to_string(::getpid()) + ".csv")).string());
  }

  static std::string Read(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Changes only the check box in column 0; the item's text and selection stay as they are.
  void Tick(int row, bool on) { Fields().topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }

  // Both lookups go by object name and dereference the result directly.
  QTreeWidget& Fields() const { return *form.findChild<QTreeWidget*>("fields"); }
  QPushButton& Button(const char* name) const { return *form.findChild<QPushButton*>(name); }

  std::unique_ptr<TrafficModel> model;
  RecordingErrors errors;
  AnsweredExportDialog form;
};
}  // namespace

TEST_F(ExportDialogTest, NineFieldsAllTickedFirstSelected) {
  EXPECT_EQ(form.windowTitle(), "Export");
  ASSERT_EQ(Fields().topLevelItemCount(), ExportFieldCount);
  for (int i = 0; i < ExportFieldCount; ++i) {
    EXPECT_EQ(Fields().topLevelItem(i)->text(0), ExportFieldCaptions[i]);
    EXPECT_EQ(Fields().topLevelItem(i)->checkState(0), Qt::Checked);
  }
  EXPECT_EQ(Fields().currentItem(), Fields().topLevelItem(0));
  EXPECT_EQ(Fields().headerItem()->text(0), "Included Fields");
  EXPECT_EQ(Button("saveButton").text(), "&Save");
  EXPECT_TRUE(Button("saveButton").isDefault());
  EXPECT_EQ(Button("cancelButton").text(), "&Cancel");
}

TEST_F(ExportDialogTest, NothingTickedWarnsAndAsksForNoFile) {
  for (int i = 0; i < ExportFieldCount; ++i) Tick(i, false);
  form.show();
  QTest::mouseClick(&Button("saveButton"), Qt::LeftButton);
  EXPECT_EQ(form.Warnings,
            std::vector<QString>{"Selection Error|You must select at least one of the fields to export"});
  EXPECT_EQ(form.Asked, 0);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(std::filesystem::exists(Path().toStdString()));
}

TEST_F(ExportDialogTest, RealWarningBoxHasTheTextsAndAWarningIcon) {
  form.RealWarnings = true;  // the window's own message box
  for (int i = 0; i < ExportFieldCount; ++i) Tick(i, false);
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // A zero-delay timer fires inside the modal box's own event loop, which Save starts. There it
  // finds the box as the active modal widget, reads it and accepts it, so Save can return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  form.Save();
  EXPECT_EQ(title, "Selection Error");
  EXPECT_EQ(text, "You must select at least one of the fields to export");
  EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(ExportDialogTest, CancelledDialogWritesNothingAndStaysOpen) {
  form.show();
  form.Save();
  EXPECT_EQ(form.Asked, 1);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(ExportDialogTest, SavesTickedFieldsAndClosesWithOk) {
  for (int i = 0; i < ExportFieldCount; ++i)
    Tick(i, i == FieldIndex(ExportField::Name) || i == FieldIndex(ExportField::TotalCount));
  form.Answer = Path();
  form.show();
  QTest::mouseClick(&Button("saveButton"), Qt::LeftButton);
  EXPECT_EQ(Read(form.Answer), "Name,Total Count\r\n\"Tank\",2\r\n");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
  // the ticks stay for the next showing
  form.show();
  // The nine flags follow the field order. Positions 1 and 4 are the two ticked fields, which
  // shows the ticks survive hiding and showing the window.
  EXPECT_EQ(form.TickedFields(), (ExportFields{false, true, false, false, true, false, false, false, false}));
}

TEST_F(ExportDialogTest, UnwritableFileIsReportedAndLeavesTheWindowOpen) {
  // The parent folder does not exist, so creating the file fails. The failure goes to the error
  // sink, not to the warning list.
  form.Answer = "/nonexistent-folder/out.csv";
  form.show();
  QTest::mouseClick(&Button("saveButton"), Qt::LeftButton);
  ASSERT_EQ(errors.Reported.size(), 1);
  EXPECT_TRUE(errors.Reported[0].startsWith("Exception: Unable to create export file /nonexistent-folder/out.csv: "))
      << errors.Reported[0].toStdString();
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST(ExportDialogSetup, ProgramFolderCsvSuffixFilterAndOverwriteQuestion) {
  QFileDialog dialog;
  SetupExportDialog(dialog);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.defaultSuffix(), "csv");
  EXPECT_EQ(dialog.nameFilters(), QStringList{"Comma Separated Variable files (*.csv)"});
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  // Comparing canonical paths removes symlinks and differences in spelling before the two folders
  // are compared.
  EXPECT_EQ(std::filesystem::canonical(dialog.directory().absolutePath().toStdString()),
            std::filesystem::canonical(toolkit::ProgramDir()));
}
