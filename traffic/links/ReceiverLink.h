#pragma once
// Receiver links: one source of reading lines each (a serial port or a TCP
// connection). A link cuts its bytes into lines and hands them, its state changes
// and its messages to the handlers the window installs.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "traffic/core/Decoder.h"
#include "traffic/core/LineAssembly.h"

class QAction;

namespace traffic {

enum class LinkState { Open, Closed, Error };
constexpr int ConnStateCount = 3;
extern const char* const ConnStateNames[ConnStateCount];  // "Open", "Close", "Error"
const char* ConnStateName(LinkState state);

constexpr int DefaultLocalPort = 1070;
// Port on which a TCP link to 127.0.0.1 describes itself as "Local". The main window
// owns the value: DefaultLocalPort at start-up, changed by the command line.
extern int LocalPort;

// What the serial dialog gives back.
struct SerialChoice {
  int Port = 1;        // 1..32
  std::string Device;  // device typed or picked for Port; empty: the usual rule
};

// What the TCP dialog gives back, as typed; the link converts it.
struct TcpChoice {
  std::string Host;
  std::string PortText;
};

// Value of key `port` in the settings section [Serial Ports], "" when none.
using SerialPortLookup = std::function<std::string(int port)>;
// Device that serial port number `port` opens: the [Serial Ports] entry, else /dev/ttyS<port-1>.
std::string SerialDeviceFor(int port, const SerialPortLookup& lookup);

class ReceiverLink : public QObject {
  Q_OBJECT
 public:
  // Returns true when the line was accepted.
  using TLineHandler = std::function<bool(ReceiverLink& link, const std::string& line)>;
  using TStateHandler = std::function<void(ReceiverLink& link, LinkState state)>;
  using TMessageHandler = std::function<void(const std::string& text)>;

  explicit ReceiverLink(QObject* parent = nullptr);
  ~ReceiverLink() override;

  TLineHandler OnLine;
  TStateHandler OnState;
  TMessageHandler OnMessage;

  // The link's item in the Close submenu (nullptr while it has none) and the item's
  // position there; both are set and kept up to date by the window.
  QAction* MenuItem = nullptr;
  int MenuIndex = -1;
  // MenuIndex while MenuItem is set, else -1 (what the decoder asks).
  int MenuPosition() const;

  virtual std::string Description() const = 0;
  // True when opening was started, false when the user cancelled the dialog.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Received bytes not yet delivered as a line.
  const std::string& Pending() const { return assembly_.Pending(); }

 protected:
  // A handler may delete its link (the window drops a closed one). Each of these
  // returns false when that happened: the caller must then touch nothing of this.

  // Appends received bytes and delivers the complete lines through OnLine.
  bool Receive(const char* data, std::size_t size);
  // Open first empties the receive buffer.
  bool RaiseState(LinkState state);
  bool RaiseMessage(const std::string& text);

  // True inside a slot that `component` signalled; a link deleted there must leave
  // deleting the component to the event loop, as the component still runs code
  // after its signal returns.
  bool InsideSignalOf(const QObject* component) const { return sender() == component; }

 private:
  LineAssembly assembly_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace traffic
