#include "traffic/links/ReceiverLink.h"

#include <string_view>

namespace traffic {

ReceiverLink::ReceiverLink(QObject* parent) : QObject(parent) {}

void ReceiverLink::Receive(const char* data, std::size_t size) {
  for (const std::string& line : assembly_.Append(std::string_view(data, size))) emit lineReceived(line);
}

void ReceiverLink::ChangeState(LinkState state) {
  if (state == LinkState::Open) assembly_.Clear();
  emit stateChanged(state);
}

}  // namespace traffic
