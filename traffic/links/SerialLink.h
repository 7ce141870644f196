#pragma once
// Receiver link over a serial port: 19200 baud, 8N1, DTR and RTS on, no flow control.
#include <string>

#include "traffic/links/ReceiverLink.h"

class QSerialPort;

namespace traffic {

class SerialLink : public ReceiverLink {
  Q_OBJECT
 public:
  static constexpr int BaudRate = 19200;

  // Serial port number port (1..32) on the device that number opens.
  SerialLink(int port, const std::string& device, QObject* parent = nullptr);

  // "Serial: NA" until the port has been opened once, then "Serial: <port>".
  std::string Description() const override;
  // "Serial: <port> (<device>)".
  std::string StatusName() const override;
  // When the device cannot be opened: failed with the port's reason, then raises
  // toolkit::Error with the reason and what to do; the link stays closed.
  void Open() override;
  void Close() override;
  bool IsOpen() const override;

  int Port() const { return port_; }
  const std::string& DeviceName() const { return device_; }

 private:
  void PortReadyRead();
  void PortError(int error);
  // The device went away: closes the port and announces the loss.
  void Lose(const std::string& reason);

  QSerialPort* serial_;
  bool openedOnce_ = false;
  int port_;
  std::string device_;
};

}  // namespace traffic
