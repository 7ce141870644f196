#pragma once
// The Connect > Close submenu: one item per listed link, in the link list's order;
// choosing an item closes its link. Below a separator, one "<name>, reconnecting" item
// per link waiting for its next try; choosing it stops the tries. The submenu is
// enabled while it has items.
#include <QObject>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace traffic {

class LinkList;
class ReceiverLink;

class CloseMenu : public QObject {
  Q_OBJECT
 public:
  CloseMenu(QMenu* menu, LinkList& links, QObject* parent = nullptr);

  // What a Close-submenu item runs: closes the item's link. Any other sender (the
  // submenu itself as it opens) only leaves a line in the log.
  void CloseLinkOf(QObject* sender);

 signals:
  // Something the user should read in the log pane.
  void message(const std::string& text);

 private:
  struct Item {
    ReceiverLink* Link;
    QAction* Action;
    bool Waiting;  // a link between two tries, not an open one
  };

  void Follow();
  void FollowWaiting();
  [[nodiscard]] const Item* ItemOf(const QAction* action) const;

  QMenu* menu_;
  LinkList& links_;
  std::vector<Item> items_;              // in the submenu's order
  QAction* waitingSeparator_ = nullptr;  // before the waiting links' items, while there are some
};

}  // namespace traffic
