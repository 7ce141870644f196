#pragma once
// Entry selection dialog behind View > By Entry.
#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace traffic {

class EntryChoiceDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* AllEntries = "-- All --";

  explicit EntryChoiceDialog(QWidget* parent = nullptr);

  // "-- All --" and then names in their order; selects filter (case ignored), else item 0.
  void Fill(const std::vector<std::string>& names, const std::string& filter);
  // The filter the current selection stands for: "" for "-- All --".
  std::string SelectedFilter() const;

  QComboBox* EntryCB;
  QPushButton* Button1;
  QPushButton* Button2;
};

// Lets the user pick one entry name; true and filter set (empty for all) when
// confirmed by either button, false and filter unchanged when the frame was closed.
bool SelectEntry(const std::vector<std::string>& names, std::string& filter, QWidget* parent = nullptr);

}  // namespace traffic
