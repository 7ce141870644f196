#include "traffic/links/ReceiverLink.h"

namespace traffic {

const char* const ConnStateNames[ConnStateCount] = {"Open", "Close", "Error"};

int LocalPort = DefaultLocalPort;

const char* ConnStateName(LinkState state) {
  const int i = static_cast<int>(state);
  return i >= 0 && i < ConnStateCount ? ConnStateNames[i] : "";
}

std::string SerialDeviceFor(int port, const SerialPortLookup& lookup) {
  if (lookup) {
    std::string named = lookup(port);
    if (!named.empty()) return named;
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

ReceiverLink::ReceiverLink(QObject* parent) : QObject(parent) {}

ReceiverLink::~ReceiverLink() = default;

int ReceiverLink::MenuPosition() const { return MenuItem ? MenuIndex : -1; }

bool ReceiverLink::Receive(const char* data, std::size_t size) {
  const std::vector<std::string> lines = assembly_.Append(std::string_view(data, size));
  const std::weak_ptr<bool> alive = alive_;
  for (const std::string& line : lines) {
    if (!OnLine) continue;
    const TLineHandler handler = OnLine;  // outlives this link should the handler delete it
    handler(*this, line);
    if (alive.expired()) return false;
  }
  return true;
}

bool ReceiverLink::RaiseState(LinkState state) {
  if (state == LinkState::Open) assembly_.Clear();
  if (!OnState) return true;
  const std::weak_ptr<bool> alive = alive_;
  const TStateHandler handler = OnState;
  handler(*this, state);
  return !alive.expired();
}

bool ReceiverLink::RaiseMessage(const std::string& text) {
  if (!OnMessage) return true;
  const std::weak_ptr<bool> alive = alive_;
  const TMessageHandler handler = OnMessage;
  handler(text);
  return !alive.expired();
}

}  // namespace traffic
