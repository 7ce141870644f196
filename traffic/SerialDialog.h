#pragma once
// Serial connection dialog: the port number, the device that number opens, and the
// serial devices found on this machine.
#include <QDialog>
#include <QList>
#include <QString>
#include <optional>
#include <string>

class QComboBox;
class QSpinBox;

namespace traffic {

class TrafficSettings;

// What the Serial dialog gives back.
struct SerialChoice {
  int Port = 1;        // 1..32
  std::string Device;  // device typed or picked for Port; empty: the one the number opens
};

class SerialDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int MinPort = 1;
  static constexpr int MaxPort = 32;
  static constexpr int HelpContext = 21;

  // settings tells which device a number opens ([Serial Ports]); without it, port n
  // opens /dev/ttyS<n-1>.
  explicit SerialDialog(const TrafficSettings* settings = nullptr, QWidget* parent = nullptr);

  // The values as they stand; Device is set only when the user chose a device other
  // than the one the number opens by the settings.
  SerialChoice Choice() const;
  // Shows the dialog modally; nullopt unless confirmed with OK.
  std::optional<SerialChoice> Ask();

 private:
  std::string DeviceOf(int port) const;
  void ShowDeviceOf(int port);
  void RefreshDevices();

  const TrafficSettings* settings_;
  QSpinBox* port_;
  QComboBox* device_;  // editable: type a path or pick a detected device
};

// Detected serial devices: their stable /dev/serial/by-id name where one exists,
// else the kernel device path, each with a short description.
struct SerialDeviceInfo {
  QString Path;
  QString Description;
};
QList<SerialDeviceInfo> DetectSerialDevices();

}  // namespace traffic
