/*
 * Opens a serial device at 19200 baud, 8N1, passes its bytes to ReceiverLink and turns port errors
 * into losses or log messages. A failed open emits failed with the port's text, then raises
 * toolkit::Error with advice for the user. Resource and read errors close the port and announce a
 * loss. Other errors on an open port become messages.
 */
#include "traffic/links/SerialLink.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSerialPort>

#include "toolkit/Error.h"

namespace traffic {

namespace {
// Group owning the device (usually dialout), "" when it cannot be found.
std::string OwningGroup(const std::string& device) {
  struct stat st {};
  // A device that cannot be stat'ed yields an empty name, and the caller falls back to "dialout".
  if (stat(device.c_str(), &st) != 0) return {};
  const group* g = getgrgid(st.st_gid);
  // A group id with no group entry is named by its number.
  return g ? g->gr_name : std::to_string(st.st_gid);
}

std::string OpenFailureText(int port, const std::string& device, const QSerialPort& serial) {
  const std::string head = "Cannot open serial port " + std::to_string(port) + " (" + device + "): ";
  switch (serial.error()) {
    case QSerialPort::DeviceNotFoundError:
      return head +
             "the device does not exist. Check that the receiver is plugged in and that this is "
             "its device (chosen in the Serial dialog, with --serial, or under [Serial Ports] in "
             "the settings file).";
    case QSerialPort::PermissionError: {
      // Permission refused although the user may read and write the device means another process
      // holds it.
      if (access(device.c_str(), R_OK | W_OK) == 0)
        return head + "the device is in use by another program. Close that program and try again.";
      std::string group = OwningGroup(device);
      if (group.empty()) group = "dialout";
      return head + "permission denied. The user must be a member of the group '" + group +
             "' that owns the device (sudo usermod -aG " + group + " $USER, then log in again).";
    }
    default: return head + serial.errorString().toStdString();
  }
}
}  // namespace

SerialLink::SerialLink(int port, const std::string& device, QObject* parent)
    : ReceiverLink(parent), serial_(new QSerialPort(this)), port_(port), device_(device) {
  connect(serial_, &QSerialPort::readyRead, this, &SerialLink::PortReadyRead);
  connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) { PortError(error); });
}

std::string SerialLink::Description() const { return openedOnce_ ? "Serial: " + std::to_string(port_) : "Serial: NA"; }

std::string SerialLink::StatusName() const { return "Serial: " + std::to_string(port_) + " (" + device_ + ")"; }

void SerialLink::Open() {
  serial_->setPortName(QString::fromLocal8Bit(device_.c_str()));
  serial_->setBaudRate(BaudRate);
  serial_->setDataBits(QSerialPort::Data8);
  serial_->setParity(QSerialPort::NoParity);
  serial_->setStopBits(QSerialPort::OneStop);
  serial_->setFlowControl(QSerialPort::NoFlowControl);
  if (!serial_->open(QIODevice::ReadWrite)) {
    const std::string text = OpenFailureText(port_, device_, *serial_);
    // failed comes before the throw, so a supervisor retrying the link records the failure and
    // skips its own report in its catch.
    emit failed(serial_->errorString().toStdString());
    throw toolkit::Error(text);
  }
  // A pseudo terminal or a bare USB adapter refuses the modem lines; the data flows anyway.
  if (!serial_->setDataTerminalReady(true)) serial_->clearError();
  // Clearing keeps a refused modem line from leaving an error set on the port.
  if (!serial_->setRequestToSend(true)) serial_->clearError();
  // From here on Description names the port number instead of "Serial: NA".
  openedOnce_ = true;
  ChangeState(LinkState::Open);
}

void SerialLink::Close() {
  // A port that is not open emits no Closed.
  if (!serial_->isOpen()) return;
  serial_->close();
  ChangeState(LinkState::Closed);
}

bool SerialLink::IsOpen() const { return serial_->isOpen(); }

void SerialLink::PortReadyRead() {
  const QByteArray data = serial_->readAll();
  if (!data.isEmpty()) Receive(data.constData(), static_cast<std::size_t>(data.size()));
}

void SerialLink::Lose(const std::string& reason) {
  // The error is cleared first; an already closed port returns, so a repeated error announces no
  // second loss.
  serial_->clearError();
  if (!serial_->isOpen()) return;
  serial_->close();
  // lost comes before Closed, so a supervisor records Lost and then ignores the Closed.
  emit lost(reason, false);
  ChangeState(LinkState::Closed);
}

void SerialLink::PortError(int error) {
  switch (error) {
    case QSerialPort::NoError: return;
    case QSerialPort::ResourceError:  // unplugged: the port is gone
    case QSerialPort::ReadError:      // a hung-up pseudo terminal reads end-of-file forever
      Lose(serial_->errorString().toStdString() + " (closed or unplugged)");
      return;
    // This error is cleared without any message.
    case QSerialPort::UnsupportedOperationError: serial_->clearError(); return;
    default:
      if (!serial_->isOpen()) return;  // open failures are raised by Open
      emit message(Description() + ": " + serial_->errorString().toStdString());
      serial_->clearError();
  }
}

}  // namespace traffic
