#pragma once
// Serial connection dialog: the port number, the device that number opens, and the
// serial devices found on this machine.
#include <QDialog>
#include <optional>

#include "traffic/links/ReceiverLink.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace traffic {

class SerialDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int MinPort = 1;
  static constexpr int MaxPort = 32;
  static constexpr int HelpContext = 21;

  explicit SerialDialog(QWidget* parent = nullptr);

  // Which device a number opens by the settings; shown and offered for editing.
  void SetPortLookup(SerialPortLookup lookup);
  // Rereads the detected serial devices into cbDevice.
  void RefreshDevices();

  // The values as they stand; Device is set only when the user chose a device other
  // than the one the number opens by the settings.
  SerialChoice Choice() const;
  // Shows the dialog modally; nullopt unless confirmed with OK.
  std::optional<SerialChoice> Ask();

  QLabel* lblPort;
  QSpinBox* spePort;
  QLabel* lblDevice;
  QComboBox* cbDevice;  // editable: type a path or pick a detected device
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void PortChanged(int port);
  SerialPortLookup lookup_;
};

// Detected serial devices: their stable /dev/serial/by-id name where one exists,
// else the kernel device path, each with a short description.
struct SerialDeviceInfo {
  QString Path;
  QString Description;
};
QList<SerialDeviceInfo> DetectSerialDevices();

}  // namespace traffic
