#include "traffic/SerialDialog.h"
#include "traffic/DialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

namespace traffic {

namespace {
const char* const ByIdFolder = "/dev/serial/by-id";

// Kernel device path -> its by-id link, for the devices that have one.
QHash<QString, QString> ByIdNames() {
  QHash<QString, QString> names;
  const QDir dir(ByIdFolder);
  for (const QFileInfo& link : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    names.insert(link.canonicalFilePath(), link.absoluteFilePath());
  return names;
}
}  // namespace

QList<SerialDeviceInfo> DetectSerialDevices() {
  const QHash<QString, QString> byId = ByIdNames();
  QList<SerialDeviceInfo> devices;
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
    const QString location = port.systemLocation();
    QString description = port.description();
    if (!port.manufacturer().isEmpty()) description += " (" + port.manufacturer() + ")";
    devices.append({byId.value(QFileInfo(location).canonicalFilePath(), location),
                    location + (description.isEmpty() ? "" : " - " + description)});
  }
  return devices;
}

SerialDialog::SerialDialog(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Serial", HelpContext);

  lblPort = new QLabel("Port", this);
  spePort = new QSpinBox(this);
  spePort->setRange(MinPort, MaxPort);  // two digits at most
  spePort->setValue(MinPort);
  lblPort->setBuddy(spePort);
  lblDevice = new QLabel("Device", this);
  cbDevice = new QComboBox(this);
  cbDevice->setEditable(true);
  cbDevice->setInsertPolicy(QComboBox::NoInsert);
  cbDevice->setMinimumContentsLength(28);
  lblDevice->setBuddy(cbDevice);

  QDialogButtonBox* buttons = AddOkCancelRow(this, btnOk, btnCancel);

  auto* form = new QFormLayout;
  form->addRow(lblPort, spePort);
  form->addRow(lblDevice, cbDevice);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(spePort, &QSpinBox::valueChanged, this, &SerialDialog::PortChanged);
  RefreshDevices();
}

void SerialDialog::SetPortLookup(SerialPortLookup lookup) {
  lookup_ = std::move(lookup);
  PortChanged(spePort->value());
}

void SerialDialog::RefreshDevices() {
  const QString typed = cbDevice->currentText();
  cbDevice->clear();
  for (const SerialDeviceInfo& device : DetectSerialDevices()) {
    cbDevice->addItem(device.Path);
    cbDevice->setItemData(cbDevice->count() - 1, device.Description, Qt::ToolTipRole);
  }
  cbDevice->setEditText(typed.isEmpty() ? QString::fromLocal8Bit(SerialDeviceFor(spePort->value(), lookup_).c_str())
                                        : typed);
}

void SerialDialog::PortChanged(int port) {
  cbDevice->setEditText(QString::fromLocal8Bit(SerialDeviceFor(port, lookup_).c_str()));
}

SerialChoice SerialDialog::Choice() const {
  SerialChoice choice;
  choice.Port = spePort->value();
  const std::string device = cbDevice->currentText().trimmed().toLocal8Bit().toStdString();
  if (!device.empty() && device != SerialDeviceFor(choice.Port, lookup_)) choice.Device = device;
  return choice;
}

std::optional<SerialChoice> SerialDialog::Ask() {
  RefreshDevices();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return Choice();
}

}  // namespace traffic
