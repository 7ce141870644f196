#include "traffic/links/LinkList.h"

#include <algorithm>

#include "traffic/Latin1Text.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"

namespace traffic {

LinkList::LinkList(QObject* parent) : QObject(parent) {}

TcpLink& LinkList::OpenTcp(const std::string& host, int port) {
  auto* link = new TcpLink(host, port, this);
  link->SetLocalRelayPort(localRelayPort_);
  Adopt(link);
  link->Open();
  return *link;
}

SerialLink& LinkList::OpenSerial(int port, const std::string& device) {
  auto* link = new SerialLink(port, device, this);
  Adopt(link);
  try {
    link->Open();
  } catch (...) {
    Forget(link);  // the port could not be opened: no link stays behind
    throw;
  }
  return *link;
}

void LinkList::Adopt(ReceiverLink* link) {
  entries_.push_back({link, -1});
  connect(link, &ReceiverLink::lineReceived, this, [this, link](const std::string& line) {
    emit lineReceived(line, LineOrigin{EntryOrdinalOf(*link), link->Description()});
  });
  connect(link, &ReceiverLink::stateChanged, this,
          [this, link](LinkState state) { ShowState(*link, state); });
  connect(link, &ReceiverLink::message, this, &LinkList::message);
}

void LinkList::Forget(ReceiverLink* link) {
  std::erase_if(entries_, [link](const Entry& e) { return e.Link == link; });
  const bool wasListed = std::erase(listed_, link) > 0;
  link->disconnect(this);
  link->deleteLater();
  if (wasListed) {
    Renumber();
    emit listChanged();
  }
}

void LinkList::SetLocalRelayPort(int port) {
  localRelayPort_ = port;
  for (const Entry& e : entries_) {
    if (auto* tcp = qobject_cast<TcpLink*>(e.Link)) tcp->SetLocalRelayPort(port);
  }
}

void LinkList::ShowState(ReceiverLink& link, LinkState state) {
  Entry* entry = EntryOf(link);
  if (!entry) return;
  const QString description = Latin1(link.Description());
  const bool isListed = entry->Position >= 0;
  const bool listing = state == LinkState::Open && !isListed;
  const bool unlisting = state != LinkState::Open && isListed;
  if (listing) listed_.push_back(&link);
  if (unlisting) std::erase(listed_, &link);
  if (!listing && !unlisting) return;
  Renumber();
  emit listChanged();
  if (listing) emit linkListed(description);
  if (unlisting && state == LinkState::Closed) emit linkClosed(description);
}

// Places are kept rather than looked up: every line asks for its link's entry number.
void LinkList::Renumber() {
  for (Entry& e : entries_) {
    const auto at = std::find(listed_.begin(), listed_.end(), e.Link);
    e.Position = at == listed_.end() ? -1 : static_cast<int>(at - listed_.begin());
  }
}

void LinkList::CloseAll() {
  const std::vector<ReceiverLink*> listed = listed_;  // closing changes the list
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) (*it)->Close();
}

uint8_t LinkList::EntryOrdinalOf(const ReceiverLink& link) const {
  const Entry* entry = EntryOf(link);
  return EntryOrdinal(entry ? entry->Position : -1);
}

LinkList::Entry* LinkList::EntryOf(const ReceiverLink& link) {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&link](const Entry& e) { return e.Link == &link; });
  return it == entries_.end() ? nullptr : &*it;
}

const LinkList::Entry* LinkList::EntryOf(const ReceiverLink& link) const {
  return const_cast<LinkList*>(this)->EntryOf(link);
}

}  // namespace traffic
