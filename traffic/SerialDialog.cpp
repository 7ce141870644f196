/*
 * Builds the Serial connection dialog and finds the serial devices on this machine for it.
 * DetectSerialDevices takes the ports Qt reports and, for each, uses the /dev/serial/by-id link
 * that resolves to the same device, or else keeps the kernel path. The dialog's device box shows
 * the device the chosen port number opens, through the settings or the default naming, until the
 * user types or picks another. Ask refreshes the detected list before each modal run, and Choice
 * reports a device only when it differs from that number's own device.
 */
#include "traffic/SerialDialog.h"

#include "traffic/DialogParts.h"
#include "traffic/core/TrafficSettings.h"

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
  // QDir::System is needed because the links lead to device files, which QDir::Files alone does
  // not list; a missing folder gives an empty list, and every device then keeps its kernel path.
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
    // The path falls back to the kernel location when no by-id link resolves to it; the
    // description reads e.g. "/dev/ttyUSB0 - Serial adapter (Maker)", or just the location when Qt
    // gives no description.
    devices.append({byId.value(QFileInfo(location).canonicalFilePath(), location),
                    location + (description.isEmpty() ? "" : " - " + description)});
  }
  return devices;
}

SerialDialog::SerialDialog(const TrafficSettings* settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  SetUpFixedDialog(this, "Serial", HelpContext);

  auto* portLabel = new QLabel("Port", this);
  portLabel->setObjectName("portLabel");
  port_ = new QSpinBox(this);
  port_->setObjectName("port");
  port_->setRange(MinPort, MaxPort);  // two digits at most
  port_->setValue(MinPort);
  portLabel->setBuddy(port_);
  auto* deviceLabel = new QLabel("Device", this);
  deviceLabel->setObjectName("deviceLabel");
  device_ = new QComboBox(this);
  device_->setObjectName("device");
  device_->setEditable(true);
  device_->setInsertPolicy(QComboBox::NoInsert);
  device_->setMinimumContentsLength(28);
  deviceLabel->setBuddy(device_);

  QDialogButtonBox* buttons = AddOkCancelRow(this);

  auto* form = new QFormLayout;
  form->addRow(portLabel, port_);
  form->addRow(deviceLabel, device_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Each change of the number overwrites whatever was typed with that number's device.
  connect(port_, &QSpinBox::valueChanged, this, &SerialDialog::ShowDeviceOf);
  // The detected ports are listed by Ask, each time the dialog opens: looking for them
  // here would cost every start of the program a walk of the system's serial devices.
  ShowDeviceOf(port_->value());
}

std::string SerialDialog::DeviceOf(int port) const {
  // Without settings the default naming applies, so port 3 opens /dev/ttyS2.
  return settings_ ? SerialDevice(*settings_, port) : DefaultSerialDevice(port);
}

void SerialDialog::RefreshDevices() {
  const QString typed = device_->currentText();
  device_->clear();
  for (const SerialDeviceInfo& device : DetectSerialDevices()) {
    device_->addItem(device.Path);
    device_->setItemData(device_->count() - 1, device.Description, Qt::ToolTipRole);
  }
  // clear() also empties the edit text, so the typed text is read first and put back; an empty box
  // gets the current port's device instead.
  device_->setEditText(typed.isEmpty() ? QString::fromLocal8Bit(DeviceOf(port_->value()).c_str()) : typed);
}

void SerialDialog::ShowDeviceOf(int port) { device_->setEditText(QString::fromLocal8Bit(DeviceOf(port).c_str())); }

SerialChoice SerialDialog::Choice() const {
  SerialChoice choice;
  choice.Port = port_->value();
  const std::string device = device_->currentText().trimmed().toLocal8Bit().toStdString();
  // Device stays empty when the text is blank or names the device the number opens anyway: with
  // default naming, port 1 and "/dev/ttyS0" give an empty Device.
  if (!device.empty() && device != DeviceOf(choice.Port)) choice.Device = device;
  return choice;
}

std::optional<SerialChoice> SerialDialog::Ask() {
  // The list is rescanned on every run, so devices plugged in since the last one appear.
  RefreshDevices();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return Choice();
}

}  // namespace traffic
