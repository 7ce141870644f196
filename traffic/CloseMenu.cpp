#include "traffic/CloseMenu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "traffic/Latin1Text.h"
#include "traffic/links/LinkList.h"

namespace traffic {

CloseMenu::CloseMenu(QMenu* menu, LinkList& links, QObject* parent)
    : QObject(parent), menu_(menu), links_(links) {
  menu_->setEnabled(false);
  // The submenu's own item runs the close handler as it opens, as it always did.
  connect(menu_, &QMenu::aboutToShow, this, [this] { CloseLinkOf(menu_->menuAction()); });
  connect(&links_, &LinkList::listChanged, this, &CloseMenu::Follow);
}

// Items of links that left the list go; listed links without an item get one at the
// end, so the submenu keeps the list's order.
void CloseMenu::Follow() {
  const std::vector<ReceiverLink*>& listed = links_.Listed();
  std::erase_if(items_, [this, &listed](const Item& item) {
    if (std::find(listed.begin(), listed.end(), item.Link) != listed.end()) return false;
    menu_->removeAction(item.Action);
    item.Action->deleteLater();  // we may be inside this item's own click
    return true;
  });
  for (ReceiverLink* link : listed) {
    if (std::any_of(items_.begin(), items_.end(), [link](const Item& i) { return i.Link == link; }))
      continue;
    auto* action = new QAction(LiteralMenuText(link->Description()), menu_);
    menu_->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { CloseLinkOf(action); });
    items_.push_back({link, action});
  }
  menu_->setEnabled(!items_.empty());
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
  if (ReceiverLink* link = LinkOfItem(action)) link->Close();
}

ReceiverLink* CloseMenu::LinkOfItem(const QAction* action) const {
  for (const Item& item : items_) {
    if (item.Action == action) return item.Link;
  }
  return nullptr;
}

}  // namespace traffic
