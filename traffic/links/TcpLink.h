#pragma once
// Receiver link over TCP to a receiver, a gateway or a local relay, with a keep-alive.
#include <memory>
#include <string_view>

#include "traffic/links/ReceiverLink.h"

class QTcpSocket;
class QTimer;

namespace traffic {

// STX 'U' 'S' CR: keeps the receiver's session alive.
inline constexpr std::string_view KeepAlive{"\x02" "US\r", 4};

class TcpLink : public ReceiverLink {
  Q_OBJECT
 public:
  // Shows the TCP dialog; nullopt when the user cancelled.
  using TAskAddress = std::function<std::optional<TcpChoice>()>;

  static constexpr int DefaultPort = 1070;              // for a port text that is no number
  static constexpr int KeepAlivePeriodMs = 60000;

  explicit TcpLink(QObject* parent = nullptr);
  ~TcpLink() override;

  // The dialog step; when unset, Open shows a new TcpDialog modally.
  TAskAddress AskAddress;

  // Sets host and port given by the caller; Open then asks nothing.
  void SetAddress(const std::string& host, int port);
  const std::string& Address() const { return host_; }
  int Port() const { return port_; }
  bool Preset() const { return preset_; }
  // Keep-alive period in ms (KeepAlivePeriodMs unless changed, e.g. by tests).
  void SetKeepAlivePeriod(int ms);

  // "TCP/IP: NA" until connected once; then "Local" for 127.0.0.1 on LocalPort,
  // else "TCP/IP: " + host + "|" + port.
  std::string Description() const override;
  bool Open() override;
  void Close() override;
  bool IsOpen() const override;

 private:
  void Connected();
  void Disconnected();
  bool ReadAvailable();  // false when a line handler deleted the link
  void SocketError(int error);
  void SendKeepAlive();

  std::unique_ptr<QTcpSocket> socket_;
  std::unique_ptr<QTimer> keepAlive_;
  int keepAlivePeriod_ = KeepAlivePeriodMs;
  bool connectedOnce_ = false;
  bool preset_ = false;
  std::string host_;
  int port_ = 0;
};

}  // namespace traffic
