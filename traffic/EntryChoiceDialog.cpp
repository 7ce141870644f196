/*
 * Builds a modal picker of entry names and turns the picked row back into a filter string. Choose
 * constructs the dialog, calls Fill to list the "-- All --" row and then the names and preselect
 * the current filter, runs it modally, and on OK reads SelectedFilter, where row 0 maps to the
 * empty filter and any other row to its text converted back from Latin-1.
 */
#include "traffic/EntryChoiceDialog.h"

#include "traffic/Latin1Text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace traffic {

namespace {
constexpr int ComboWidth = 193;
constexpr int FormWidth = 299;
constexpr int FormHeight = 168;
}  // namespace

EntryChoiceDialog::EntryChoiceDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Select Entry");
  resize(FormWidth, FormHeight);

  entries_ = new QComboBox(this);  // pick only, no typing
  entries_->setObjectName("entries");
  entries_->setMinimumWidth(ComboWidth);
  auto* label = new QLabel(ChoiceLabel, this);
  label->setObjectName("entriesLabel");
  label->setBuddy(entries_);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancelButton");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(entries_);
  layout->addStretch();
  layout->addLayout(buttons);
}

void EntryChoiceDialog::Fill(const std::vector<std::string>& names, const std::string& filter) {
  entries_->clear();
  entries_->addItem(AllEntries);
  for (const std::string& name : names) entries_->addItem(Latin1(name));
  // An empty filter skips the search; MatchFixedString ignores case, so a filter "gate a" selects
  // an entry "Gate A".
  const int found = filter.empty() ? -1 : entries_->findText(Latin1(filter), Qt::MatchFixedString);
  // A miss (-1) falls back to row 0, and so does a match on row 0 itself (a filter spelled like
  // the all row).
  entries_->setCurrentIndex(found > 0 ? found : 0);
}

std::string EntryChoiceDialog::SelectedFilter() const {
  // Index 0 is the all row and -1 is an empty combo box; both give the empty filter.
  if (entries_->currentIndex() <= 0) return {};
  return FromLatin1(entries_->currentText());
}

std::optional<std::string> EntryChoiceDialog::Choose(const std::vector<std::string>& names, const std::string& filter,
                                                     QWidget* parent) {
  EntryChoiceDialog dialog(parent);
  dialog.Fill(names, filter);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.SelectedFilter();
}

}  // namespace traffic
