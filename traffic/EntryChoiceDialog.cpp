#include "traffic/EntryChoiceDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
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

  EntryCB = new QComboBox(this);  // pick only, no typing
  EntryCB->setFixedWidth(ComboWidth);
  Button1 = new QPushButton("OK", this);
  Button2 = new QPushButton("Cancel", this);
  // Both buttons apply the shown name; only closing the frame cancels.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(EntryCB, 0, Qt::AlignHCenter);
  layout->addStretch();
  layout->addLayout(buttons);
}

void EntryChoiceDialog::Fill(const std::vector<std::string>& names, const std::string& filter) {
  EntryCB->clear();
  EntryCB->addItem(AllEntries);
  for (const std::string& name : names) EntryCB->addItem(QString::fromLatin1(name.c_str()));
  const int found = filter.empty() ? -1 : EntryCB->findText(QString::fromLatin1(filter.c_str()), Qt::MatchFixedString);
  EntryCB->setCurrentIndex(found > 0 ? found : 0);
}

std::string EntryChoiceDialog::SelectedFilter() const {
  if (EntryCB->currentIndex() <= 0) return {};
  return EntryCB->currentText().toLatin1().toStdString();
}

bool SelectEntry(const std::vector<std::string>& names, std::string& filter, QWidget* parent) {
  EntryChoiceDialog dialog(parent);
  dialog.Fill(names, filter);
  if (dialog.exec() != QDialog::Accepted) return false;
  filter = dialog.SelectedFilter();
  return true;
}

}  // namespace traffic
