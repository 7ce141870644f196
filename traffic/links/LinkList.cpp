/*
 * Owns the receiver links and pairs each with a LinkSupervisor in entries_. listed_ holds the open
 * links in the order they opened, and each entry's Position is its place there, or -1. Position
 * gives the entry ordinal stamped on every received line. The lists change as links open, close
 * and wait for a retry, and each change goes out through listChanged or statusChanged.
 */
#include "traffic/links/LinkList.h"

#include <algorithm>
#include <unordered_map>

#include "traffic/Latin1Text.h"
#include "traffic/links/LinkSupervisor.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"

namespace traffic {

LinkList::LinkList(const toolkit::Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

TcpLink& LinkList::OpenTcp(const std::string& host, int port) {
  auto* link = new TcpLink(host, port, this);
  link->SetLocalRelayPort(localRelayPort_);
  Adopt(link);
  // Opened only after Adopt, so its first state changes and lines are already connected.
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

// A link made again for what an earlier one failed on takes that one's status field.
void LinkList::Adopt(ReceiverLink* link) {
  // Every older entry with the same status name has its supervisor dismissed; the entry itself
  // stays.
  const std::string name = link->StatusName();
  for (const Entry& e : entries_)
    if (e.Link->StatusName() == name) e.Watch->Dismiss();

  auto* watch = new LinkSupervisor(*link, clock_, reconnectSec_);
  entries_.push_back({.Link = link, .Watch = watch});
  connect(link, &ReceiverLink::lineReceived, this, [this, link](const std::string& line) {
    // The ordinal is looked up for each line, from the link's current Position.
    emit lineReceived(line, LineOrigin{EntryOrdinalOf(*link), link->Description()}, link);
  });
  connect(link, &ReceiverLink::stateChanged, this, [this, link](LinkState state) { ShowState(*link, state); });
  connect(link, &ReceiverLink::message, this, &LinkList::message);
  connect(link, &ReceiverLink::problem, this, &LinkList::problem);
  connect(watch, &LinkSupervisor::problem, this, &LinkList::problem);
  connect(watch, &LinkSupervisor::linkError, this, &LinkList::linkError);
  connect(watch, &LinkSupervisor::changed, this, &LinkList::FollowStatus);
  emit statusChanged();
}

void LinkList::Forget(ReceiverLink* link) {
  const Entry* entry = EntryOf(*link);
  // Read before the entry is erased: a waiting link was offered in the list, so its going changes
  // the list too.
  const bool wasWaiting = entry && entry->Waiting;
  std::erase_if(entries_, [link](const Entry& e) { return e.Link == link; });
  const bool wasListed = std::erase(listed_, link) > 0;
  link->disconnect(this);
  link->deleteLater();  // its supervisor goes with it
  if (wasListed) Renumber();
  if (wasListed || wasWaiting) emit listChanged();
  emit statusChanged();
}

// A link waits when its supervisor reports Reconnecting and the link is not listed as open.
bool LinkList::IsWaiting(const Entry& entry) const { return entry.Watch->Reconnecting() && entry.Position < 0; }

std::vector<ReceiverLink*> LinkList::Waiting() const {
  std::vector<ReceiverLink*> waiting;
  for (const Entry& e : entries_)
    if (IsWaiting(e)) waiting.push_back(e.Link);
  return waiting;
}

// A link that begins or stops waiting for a try changes what Connect > Close offers.
void LinkList::FollowStatus() {
  // Each entry caches whether it waited, so listChanged goes out only when one of them flips;
  // statusChanged goes out every time.
  bool changed = false;
  for (Entry& e : entries_) {
    const bool waiting = IsWaiting(e);
    changed = changed || waiting != e.Waiting;
    e.Waiting = waiting;
  }
  if (changed) emit listChanged();
  emit statusChanged();
}

void LinkList::StopTrying(ReceiverLink& link) {
  if (const Entry* entry = EntryOf(link)) entry->Watch->Stop();
}

void LinkList::CountLine(const ReceiverLink& link, DecodeResult result) {
  if (const Entry* entry = EntryOf(link)) entry->Watch->CountLine(result);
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
  // Only an Open link not yet listed is appended, and only a listed link leaving Open is removed;
  // every other change stops here.
  const bool listing = state == LinkState::Open && !isListed;
  const bool unlisting = state != LinkState::Open && isListed;
  if (listing) listed_.push_back(&link);
  if (unlisting) std::erase(listed_, &link);
  if (!listing && !unlisting) return;
  Renumber();
  FollowStatus();  // a lost link may now wait for its next try
  emit listChanged();
  if (listing) emit linkListed(description);
  // A loss unlists without linkClosed; only the Closed state announces it.
  if (unlisting && state == LinkState::Closed) emit linkClosed(description);
}

// Places are kept rather than looked up: every line asks for its link's entry number.
// One pass over each list, so that a thousand links opening and closing stay cheap.
void LinkList::Renumber() {
  // For example listed_ holding A then C gives A 0 and C 1, and B, adopted but not open, gets -1.
  std::unordered_map<const ReceiverLink*, int> places;
  places.reserve(listed_.size());
  for (std::size_t i = 0; i < listed_.size(); ++i) places.emplace(listed_[i], static_cast<int>(i));
  for (Entry& e : entries_) {
    const auto at = places.find(e.Link);
    e.Position = at == places.end() ? -1 : at->second;
  }
}

void LinkList::CloseAll() {
  // Listed links are stopped newest first, then the links waiting for a try, which are not listed.
  const std::vector<ReceiverLink*> listed = listed_;  // closing changes the list
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) StopTrying(**it);
  for (ReceiverLink* link : Waiting()) StopTrying(*link);
}

uint8_t LinkList::EntryOrdinalOf(const ReceiverLink& link) const {
  const Entry* entry = EntryOf(link);
  // An unknown or unlisted link asks EntryOrdinal for -1.
  return EntryOrdinal(entry ? entry->Position : -1);
}

LinkList::Entry* LinkList::EntryOf(const ReceiverLink& link) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&link](const Entry& e) { return e.Link == &link; });
  return it == entries_.end() ? nullptr : &*it;
}

const LinkList::Entry* LinkList::EntryOf(const ReceiverLink& link) const {
  return const_cast<LinkList*>(this)->EntryOf(link);
}

}  // namespace traffic
