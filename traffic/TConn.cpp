/*
 * Shared connection support: names of the connection states, the rule that turns a port number
 * into a serial device, and TConn, which assembles received bytes into lines. Lines, state changes
 * and messages go out through optional callbacks, each skipped when unset.
 */
#include "TConn.h"

const char* const ConnStateNames[ConnStateCount] = {"Open", "Close", "Error"};

int LocalPort = DefaultLocalPort;

const char* ConnStateName(TConnState state) {
  const int i = static_cast<int>(state);
  // Out-of-range states give an empty name instead of reading past the table.
  return i >= 0 && i < ConnStateCount ? ConnStateNames[i] : "";
}

std::string SerialDeviceFor(int port, const TSerialPortLookup& lookup) {
  if (lookup) {
    std::string named = lookup(port);
    if (!named.empty()) return named;
  }
  // A lookup that is missing or gives an empty name falls back to the default: port 1 opens
  // /dev/ttyS0.
  return "/dev/ttyS" + std::to_string(port - 1);
}

TConn::TConn(QObject* parent)
    : QObject(parent), assembly_([this](const std::string& line) { DeliverLine(line); }) {}

TConn::~TConn() = default;

int TConn::MenuPosition() const { return MenuItem ? MenuIndex : -1; }

void TConn::Receive(const char* data, std::size_t size) { assembly_.Append(data, size); }

void TConn::RaiseState(TConnState state) {
  // An opening connection starts with an empty buffer, so a partial line left from before is never
  // joined to new data.
  if (state == TConnState::Open) assembly_.Clear();
  if (OnState) OnState(*this, state);
}

void TConn::RaiseMessage(const std::string& text) {
  if (OnMessage) OnMessage(text);
}

void TConn::DeliverLine(const std::string& line) {
  if (OnLine) OnLine(*this, line);
}
