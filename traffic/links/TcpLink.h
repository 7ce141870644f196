#pragma once
// Receiver link over TCP to a receiver, a gateway or a local relay, with a keep-alive.
#include <string>
#include <string_view>

#include "traffic/core/CommandLine.h"
#include "traffic/links/ResetProbe.h"
#include "traffic/links/ReceiverLink.h"

class QTcpSocket;
class QTimer;

namespace traffic {

// STX 'U' 'S' CR: keeps the receiver's session alive.
inline constexpr std::string_view KeepAlive{
    "\x02"
    "US\r",
    4};

class TcpLink : public ReceiverLink {
  Q_OBJECT
 public:
  static constexpr int KeepAlivePeriodMs = 60000;

  TcpLink(const std::string& host, int port, QObject* parent = nullptr);

  const std::string& Address() const { return host_; }
  int Port() const { return port_; }
  // Keep-alive period in ms (KeepAlivePeriodMs unless changed, e.g. by tests).
  void SetKeepAlivePeriod(int ms);
  // A link to 127.0.0.1 on this port describes itself as "Local".
  void SetLocalRelayPort(int port) { localRelayPort_ = port; }

  // "TCP/IP: NA" until connected once; then "Local" for 127.0.0.1 on the local relay
  // port, else "TCP/IP: " + host + "|" + port.
  std::string Description() const override;
  // "TCP/IP: host|port", or "Local (127.0.0.1|port)" for the local relay.
  std::string StatusName() const override;
  // A port outside 1..65535 fails at once.
  void Open() override;
  void Close() override;
  bool IsOpen() const override;

 private:
  void Connected();
  void Disconnected();
  void ReadAvailable();
  void SocketError(int error);
  void SendKeepAlive();
  bool IsLocal() const;

  QTcpSocket* socket_;
  QTimer* keepAlive_;
  ResetProbe probe_;
  int keepAlivePeriod_ = KeepAlivePeriodMs;
  int localRelayPort_ = DefaultRelayPort;
  bool connectedOnce_ = false;
  bool up_ = false;       // connected, and neither closed nor lost since
  bool closing_ = false;  // Close asked for the end: no loss to report
  std::string lossReason_;
  bool lossByError_ = false;
  std::string host_;
  int port_;
};

}  // namespace traffic
