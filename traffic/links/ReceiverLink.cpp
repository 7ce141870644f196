/*
 * Cuts a link's bytes into lines and reports a receiver that sends no carriage returns, once per
 * opening.
 */
#include "traffic/links/ReceiverLink.h"

#include <string_view>

namespace traffic {

ReceiverLink::ReceiverLink(QObject* parent) : QObject(parent) {}

void ReceiverLink::Receive(const char* data, std::size_t size) {
  // Complete lines in a chunk are sent out before the overflow check.
  for (const std::string& line : assembly_.Append(std::string_view(data, size))) emit lineReceived(line);
  if (!assembly_.Overflowing() || noLineEndSaid_) return;
  noLineEndSaid_ = true;  // once per opening: a receiver set up wrongly stays so
  emit problem(NoLineEndText(StatusName()));
}

void ReceiverLink::ChangeState(LinkState state) {
  if (state == LinkState::Open) {
    // Emptying the buffer on opening drops bytes left from an earlier connection.
    assembly_.Clear();
    noLineEndSaid_ = false;
  }
  emit stateChanged(state);
}

std::string NoLineEndText(const std::string& name) {
  return name + ": more than " + std::to_string(LineAssembly::MaxPending) +
         " bytes came without a carriage return and were dropped. Check that the receiver ends its lines "
         "with CR.";
}

}  // namespace traffic
