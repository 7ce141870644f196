#include "traffic/CloseMenu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <unordered_set>

#include "traffic/Latin1Text.h"
#include "traffic/links/LinkList.h"

namespace traffic {

namespace {
constexpr const char* WaitingSuffix = ", reconnecting";
}  // namespace

CloseMenu::CloseMenu(QMenu* menu, LinkList& links, QObject* parent) : QObject(parent), menu_(menu), links_(links) {
  menu_->setEnabled(false);
  connect(&links_, &LinkList::listChanged, this, &CloseMenu::Follow);
}

// Items of links that left the list go; listed links without an item get one at the
// end of the open links, so the submenu keeps the list's order.
// Sets, not searches: with many links every change would otherwise cost the square of
// their number.
void CloseMenu::Follow() {
  const std::vector<ReceiverLink*>& listed = links_.Listed();
  const std::vector<ReceiverLink*> waiting = links_.Waiting();
  const std::unordered_set<const ReceiverLink*> listedSet(listed.begin(), listed.end());
  const std::unordered_set<const ReceiverLink*> waitingSet(waiting.begin(), waiting.end());
  std::erase_if(items_, [this, &listedSet, &waitingSet](const Item& item) {
    if ((item.Waiting ? waitingSet : listedSet).contains(item.Link)) return false;
    menu_->removeAction(item.Action);
    item.Action->deleteLater();  // we may be inside this item's own click
    return true;
  });
  std::unordered_set<const ReceiverLink*> shown;
  for (const Item& item : items_)
    if (!item.Waiting) shown.insert(item.Link);
  for (ReceiverLink* link : listed) {
    if (shown.contains(link)) continue;
    auto* action = new QAction(LiteralMenuText(link->Description()), menu_);
    menu_->insertAction(waitingSeparator_, action);  // before the waiting links, if any
    connect(action, &QAction::triggered, this, [this, action] { CloseLinkOf(action); });
    items_.push_back({link, action, false});
  }
  FollowWaiting();
  menu_->setEnabled(!items_.empty());
}

void CloseMenu::FollowWaiting() {
  for (ReceiverLink* link : links_.Waiting()) {
    if (std::any_of(items_.begin(), items_.end(), [link](const Item& i) { return i.Link == link && i.Waiting; }))
      continue;
    if (!waitingSeparator_) waitingSeparator_ = menu_->addSeparator();
    auto* action = new QAction(LiteralMenuText(link->StatusName() + WaitingSuffix), menu_);
    menu_->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { CloseLinkOf(action); });
    items_.push_back({link, action, true});
  }
  const bool anyWaiting = std::any_of(items_.begin(), items_.end(), [](const Item& i) { return i.Waiting; });
  if (!anyWaiting && waitingSeparator_) {
    menu_->removeAction(waitingSeparator_);
    waitingSeparator_->deleteLater();
    waitingSeparator_ = nullptr;
  }
}

void CloseMenu::CloseLinkOf(QObject* sender) {
  auto* action = qobject_cast<QAction*>(sender);
  if (!action) {
    emit message("Bad Sender passed to mniCloseClick");
    return;
  }
  if (!menu_->actions().contains(action)) {
    emit message("Bad MenuItem passed to mniCloseClick");
    return;
  }
  const Item* item = ItemOf(action);
  if (!item) return;
  if (item->Waiting) {
    links_.StopTrying(*item->Link);
    return;
  }
  item->Link->Close();
}

const CloseMenu::Item* CloseMenu::ItemOf(const QAction* action) const {
  for (const Item& item : items_) {
    if (item.Action == action) return &item;
  }
  return nullptr;
}

}  // namespace traffic
