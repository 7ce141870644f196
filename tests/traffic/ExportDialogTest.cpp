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

#include "traffic/ExportDialog.h"
#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"
#include "toolkit/Paths.h"

using namespace traffic;

namespace {
class ExportDialogTest : public ::testing::Test {
 protected:
  ExportDialogTest() : model(std::make_unique<TrafficModel>()), form(*model) {
    form.AskFileName = [this](QWidget*) {
      ++asked;
      return answer;
    };
    form.ShowWarning = [this](QWidget*, const QString& caption, const QString& text) {
      warnings.push_back(caption + "|" + text);
    };
    SensorRecord& s = model->Sensors[model->SensorCount++];
    s = SensorRecord{};
    s.SerialNumber = 0x1234;
    s.Kind = 10;
    std::strcpy(s.Name, "Tank");
    s.Stats = {toolkit::EncodeDateTime(2024, 3, 5, 14, 7, 9), 2, 0, 30.0f, 30.0f, 30, 30};
  }

  ~ExportDialogTest() override { std::filesystem::remove(Path().toStdString()); }

  static QString Path() {
    return QString::fromStdString((std::filesystem::temp_directory_path() /
                                   ("fmexport_" + std::to_string(::getpid()) + ".csv"))
                                      .string());
  }

  static std::string Read(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void Tick(int row, bool on) {
    form.lvInclude->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }

  std::unique_ptr<TrafficModel> model;
  ExportDialog form;
  QString answer;
  int asked = 0;
  std::vector<QString> warnings;
};
}  // namespace

TEST_F(ExportDialogTest, NineFieldsAllTickedFirstSelected) {
  EXPECT_EQ(form.windowTitle(), "Export");
  ASSERT_EQ(form.lvInclude->topLevelItemCount(), ExportFieldCount);
  for (int i = 0; i < ExportFieldCount; ++i) {
    EXPECT_EQ(form.lvInclude->topLevelItem(i)->text(0), ExportFieldCaptions[i]);
    EXPECT_EQ(form.lvInclude->topLevelItem(i)->checkState(0), Qt::Checked);
  }
  EXPECT_EQ(form.lvInclude->currentItem(), form.lvInclude->topLevelItem(0));
  EXPECT_EQ(form.lvInclude->headerItem()->text(0), "Included Fields");
  EXPECT_EQ(form.btnSave->text(), "&Save");
  EXPECT_TRUE(form.btnSave->isDefault());
  EXPECT_EQ(form.btnCancel->text(), "&Cancel");
}

TEST_F(ExportDialogTest, NothingTickedWarnsAndAsksForNoFile) {
  for (int i = 0; i < ExportFieldCount; ++i) Tick(i, false);
  form.show();
  QTest::mouseClick(form.btnSave, Qt::LeftButton);
  EXPECT_EQ(warnings, std::vector<QString>{"Selection Error|You must select at least one of the fields to export"});
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(std::filesystem::exists(Path().toStdString()));
}

TEST_F(ExportDialogTest, RealWarningBoxHasTheTextsAndAWarningIcon) {
  form.ShowWarning = ExportDialog(*model).ShowWarning;  // the window's own message box
  for (int i = 0; i < ExportFieldCount; ++i) Tick(i, false);
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  form.btnSaveClick();
  EXPECT_EQ(title, "Selection Error");
  EXPECT_EQ(text, "You must select at least one of the fields to export");
  EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(ExportDialogTest, CancelledDialogWritesNothingAndStaysOpen) {
  form.show();
  form.btnSaveClick();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(ExportDialogTest, SavesTickedFieldsAndClosesWithOk) {
  for (int i = 0; i < ExportFieldCount; ++i) Tick(i, i == FieldIndex(ExportField::Name) || i == FieldIndex(ExportField::TotalCount));
  answer = Path();
  form.show();
  QTest::mouseClick(form.btnSave, Qt::LeftButton);
  EXPECT_EQ(Read(answer), "Name,Total Count\r\n\"Tank\",2\r\n");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
  // the ticks stay for the next showing
  form.show();
  EXPECT_EQ(form.TickedFields(), (ExportFields{false, true, false, false, true, false, false, false, false}));
}

TEST_F(ExportDialogTest, UnwritableFileThrowsAndLeavesTheWindowOpen) {
  answer = "/nonexistent-folder/out.csv";
  form.show();
  EXPECT_THROW(form.btnSaveClick(), toolkit::Error);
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
  EXPECT_EQ(std::filesystem::canonical(dialog.directory().absolutePath().toStdString()),
            std::filesystem::canonical(toolkit::ProgramDir()));
}
