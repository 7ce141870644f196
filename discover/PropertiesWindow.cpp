#include "discover/PropertiesWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace discover {

namespace {

constexpr int ClientWidth = 288;
constexpr int ClientHeight = 397;
// Widths of the twelve edits, top to bottom: long texts, addresses, ports, short values.
constexpr int EditWidths[PropertyCount] = {121, 121, 121, 89, 89, 48, 48, 48, 48, 33, 33, 40};

QLineEdit* AddRow(QGridLayout* grid, int row) {
  auto* label = new QLabel(PropertyLabels[row]);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  edit->setFrame(false);
  edit->setFixedWidth(EditWidths[row]);
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1, Qt::AlignLeft);
  return edit;
}

}  // namespace

TfrmProperties::TfrmProperties(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Properties");
  resize(ClientWidth, ClientHeight);
  GroupBox = new QGroupBox(this);
  auto* grid = new QGridLayout(GroupBox);
  QLineEdit** edits[PropertyCount] = {&edType,    &edName,    &edId,           &edIPAddr,
                                      &edRemoteIPAddr, &edCmdPort, &edHttpPort, &edUDPPort,
                                      &edRemoteUDPPort, &edNoSens, &edLocation, &edVersion};
  for (int row = 0; row < PropertyCount; ++row) *edits[row] = AddRow(grid, row);
  btnOk = new QPushButton("OK", this);
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox);
  layout->addWidget(btnOk, 0, Qt::AlignHCenter);
  for (int row = 1; row < PropertyCount; ++row) setTabOrder(*edits[row - 1], *edits[row]);
  setTabOrder(edVersion, btnOk);
}

std::array<QLineEdit*, PropertyCount> TfrmProperties::Edits() const {
  return {edType,     edName,    edId,       edIPAddr,  edRemoteIPAddr, edCmdPort,
          edHttpPort, edUDPPort, edRemoteUDPPort, edNoSens, edLocation, edVersion};
}

void FillProperties(TfrmProperties& window, const DeviceRecord& rec) {
  window.rec_ = rec;
  const auto texts = PropertyTexts(rec);
  const auto edits = window.Edits();
  for (int row = 0; row < PropertyCount; ++row) {
    edits[row]->setText(QString::fromLatin1(texts[row].data(), static_cast<qsizetype>(texts[row].size())));
    edits[row]->setCursorPosition(0);
  }
}

void ShowDeviceProperties(const DeviceRecord& rec, const QWidget* centreOn) {
  TfrmProperties window;
  FillProperties(window, rec);
  if (centreOn) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(centreOn->frameGeometry().center());
    window.move(frame.topLeft());
  }
  window.exec();
}

}  // namespace discover
