#include "traffic/links/LinkList.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "traffic/Latin1Text.h"
#include "traffic/links/SerialLink.h"
#include "traffic/links/TcpLink.h"

namespace traffic {

LinkList::LinkList(QMenu* closeMenu, QObject* parent) : QObject(parent), closeMenu_(closeMenu) {
  closeMenu_->setEnabled(false);
  // The submenu's own item runs the close handler as it opens, as it always did.
  connect(closeMenu_, &QMenu::aboutToShow, this, [this] { CloseLinkOf(closeMenu_->menuAction()); });
}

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
  entries_.push_back({link, nullptr, -1});
  connect(link, &ReceiverLink::lineReceived, this, [this, link](const std::string& line) {
    emit lineReceived(line, LineOrigin{EntryOrdinalOf(*link), link->Description()});
  });
  connect(link, &ReceiverLink::stateChanged, this,
          [this, link](LinkState state) { ShowState(*link, state); });
  connect(link, &ReceiverLink::message, this, &LinkList::message);
}

void LinkList::Forget(ReceiverLink* link) {
  std::erase_if(entries_, [link](const Entry& e) { return e.Link == link; });
  link->disconnect(this);
  link->deleteLater();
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
  const bool listing = state == LinkState::Open && !entry->Item;
  const bool unlisting = state != LinkState::Open && entry->Item;
  if (listing) {
    QAction* item = new QAction(LiteralMenuText(link.Description()), closeMenu_);
    closeMenu_->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { CloseLinkOf(item); });
    entry->Item = item;
  } else if (unlisting) {
    closeMenu_->removeAction(entry->Item);
    entry->Item->deleteLater();  // we may be inside this item's own click
    entry->Item = nullptr;
  }
  Renumber();
  closeMenu_->setEnabled(!closeMenu_->actions().isEmpty());
  if (listing) emit linkListed(description);
  if (unlisting && state == LinkState::Closed) emit linkClosed(description);
}

// Places are kept rather than looked up: every line asks for its link's entry number.
void LinkList::Renumber() {
  const QList<QAction*> items = closeMenu_->actions();
  for (Entry& e : entries_) e.Position = e.Item ? static_cast<int>(items.indexOf(e.Item)) : -1;
}

void LinkList::CloseLinkOf(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (!item) {
    emit message("Bad Sender passed to mniCloseClick");
    return;
  }
  if (!closeMenu_->actions().contains(item)) {
    emit message("Bad MenuItem passed to mniCloseClick");
    return;
  }
  if (ReceiverLink* link = LinkOfItem(item)) link->Close();
}

void LinkList::CloseAll() {
  const QList<QAction*> items = closeMenu_->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (ReceiverLink* link = LinkOfItem(*it)) link->Close();
  }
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

ReceiverLink* LinkList::LinkOfItem(const QAction* item) const {
  for (const Entry& e : entries_) {
    if (e.Item == item) return e.Link;
  }
  return nullptr;
}

}  // namespace traffic
