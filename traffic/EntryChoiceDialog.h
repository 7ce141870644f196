#pragma once
// Entry selection dialog behind View > By Entry.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace traffic {

class EntryChoiceDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* AllEntries = "-- All --";
  static constexpr const char* ChoiceLabel = "Show only readings from entry point:";

  explicit EntryChoiceDialog(QWidget* parent = nullptr);

  // "-- All --" and then names in their order; selects filter (case ignored), else item 0.
  void Fill(const std::vector<std::string>& names, const std::string& filter);
  // The filter the current selection stands for: "" for "-- All --".
  std::string SelectedFilter() const;

  // Lets the user pick one entry name: the filter (empty for all) when confirmed with
  // OK, nullopt when cancelled (Cancel, Escape or the frame).
  static std::optional<std::string> Choose(const std::vector<std::string>& names, const std::string& filter,
                                           QWidget* parent = nullptr);

 private:
  QComboBox* entries_;
};

}  // namespace traffic
