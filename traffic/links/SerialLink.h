#pragma once
// Receiver link over a serial port: 19200 baud, 8N1, DTR and RTS on, no flow control.
#include <memory>

#include "traffic/links/ReceiverLink.h"
#include "toolkit/Error.h"

class QSerialPort;

namespace traffic {

class SerialLink : public ReceiverLink {
  Q_OBJECT
 public:
  // Shows the serial dialog; nullopt when the user cancelled.
  using TAskPort = std::function<std::optional<SerialChoice>()>;

  static constexpr int BaudRate = 19200;

  explicit SerialLink(QObject* parent = nullptr);
  ~SerialLink() override;

  // The dialog step; when unset, Open shows a new SerialDialog modally.
  TAskPort AskPort;
  // The [Serial Ports] lookup; when unset, port n opens /dev/ttyS<n-1>.
  SerialPortLookup PortLookup;

  // "Serial: NA" until the port has been opened once, then "Serial: <port>".
  std::string Description() const override;
  // Asks for the port unless it was opened before; raises toolkit::Error with the reason
  // when the device cannot be opened (the link then stays closed).
  bool Open() override;
  void Close() override;
  bool IsOpen() const override;

  int Port() const { return port_; }
  // Device path that was (or will be) opened for Port().
  const std::string& DeviceName() const { return device_; }
  // Device the user typed or picked in the dialog, "" when none: the window
  // remembers it under [Serial Ports] for Port().
  const std::string& ChosenDevice() const { return chosenDevice_; }

 private:
  void OpenDevice();
  void PortReadyRead();
  void PortError(int error);
  void PortClosed();

  std::unique_ptr<QSerialPort> serial_;
  bool openedOnce_ = false;
  int port_ = 1;
  std::string device_;
  std::string chosenDevice_;
};

}  // namespace traffic
