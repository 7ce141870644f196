/*
 * Builds a dialog that shows one device record: a group box holds a grid with one right-aligned
 * label and one read-only, frameless edit per property, and an OK button accepts the dialog.
 * PropertyLabels, the texts from PropertyTexts, EditNames and EditWidths are all indexed by the
 * same row number, so they must keep the same order. ShowModal builds the window on its own stack,
 * may centre it, and runs it until it closes.
 */
#include "discover/PropertiesWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "discover/Latin1.h"
#include "discover/core/DeviceTexts.h"
#include "helpview/ContextHelp.h"

namespace discover {

namespace {

constexpr int ClientWidth = 288;
constexpr int ClientHeight = 397;
// Widths of the twelve edits, top to bottom: long texts, addresses, ports, short values.
constexpr int EditWidths[PropertyCount] = {121, 121, 121, 89, 89, 48, 48, 48, 48, 33, 33, 40};
const char* const EditNames[PropertyCount] = {
    "typeEdit",        "nameEdit",     "idEdit",      "ipAddressEdit",     "remoteIpAddressEdit",
    "commandPortEdit", "httpPortEdit", "udpPortEdit", "remoteUdpPortEdit", "sensorCountEdit",
    "locationEdit",    "versionEdit"};

QLineEdit* AddRow(QGridLayout* grid, int row, const std::string& text) {
  auto* label = new QLabel(PropertyLabels[row]);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* edit = new QLineEdit;
  edit->setObjectName(EditNames[row]);
  edit->setReadOnly(true);
  edit->setFrame(false);
  edit->setFixedWidth(EditWidths[row]);
  edit->setText(Latin1(text));
  // Moves the cursor back to the start, so that a text wider than its edit shows its beginning
  // rather than its end.
  edit->setCursorPosition(0);
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1, Qt::AlignLeft);
  return edit;
}

}  // namespace

PropertiesWindow::PropertiesWindow(const DeviceRecord& record, QWidget* parent) : QDialog(parent), record_(record) {
  setWindowTitle("Properties");
  helpview::SetHelpContext(this, "properties");
  resize(ClientWidth, ClientHeight);
  auto* propertyGroup = new QGroupBox(this);
  propertyGroup->setObjectName("propertyGroup");
  auto* grid = new QGridLayout(propertyGroup);
  const auto texts = PropertyTexts(record_);
  QWidget* previous = nullptr;
  for (int row = 0; row < PropertyCount; ++row) {
    QLineEdit* edit = AddRow(grid, row, texts[row]);
    // Tab order runs down the rows and then reaches the OK button.
    if (previous) setTabOrder(previous, edit);
    previous = edit;
  }
  auto* okButton = new QPushButton("OK", this);
  okButton->setObjectName("okButton");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  setTabOrder(previous, okButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(propertyGroup);
  layout->addWidget(okButton, 0, Qt::AlignHCenter);
}

void PropertiesWindow::ShowModal(const DeviceRecord& record, const QWidget* centreOn) {
  // The window has no parent; it lives on this stack and is destroyed when exec returns.
  PropertiesWindow window(record);
  if (centreOn) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(centreOn->frameGeometry().center());
    window.move(frame.topLeft());
  }
  window.exec();
}

}  // namespace discover
