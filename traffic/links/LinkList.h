#pragma once
// The window's receiver links. The list owns them, shows the open ones in the Close
// submenu, gives each the entry number its lines carry when they name none (254 minus
// its place in that submenu, 255 without a place) and knows the local relay port, the
// port on which a TCP link to this machine describes itself as "Local".
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "traffic/core/CommandLine.h"
#include "traffic/core/Decoder.h"
#include "traffic/links/ReceiverLink.h"

class QAction;
class QMenu;

namespace traffic {

class SerialLink;
class TcpLink;

class LinkList : public QObject {
  Q_OBJECT
 public:
  // closeMenu: the Close submenu, which the list fills and enables.
  explicit LinkList(QMenu* closeMenu, QObject* parent = nullptr);

  // Starts a TCP link; how it goes arrives as signals.
  TcpLink& OpenTcp(const std::string& host, int port);
  // Opens a serial link. Raises toolkit::Error when the device cannot be opened; the
  // list then keeps no link.
  SerialLink& OpenSerial(int port, const std::string& device);

  // What a Close-submenu item runs: closes the item's link. Any other sender (the
  // submenu itself as it opens) only leaves a line in the log.
  void CloseLinkOf(QObject* sender);
  // Closes the link of every Close-submenu item, the last one first.
  void CloseAll();

  int LocalRelayPort() const { return localRelayPort_; }
  void SetLocalRelayPort(int port);

  std::size_t Count() const { return entries_.size(); }
  // The links in the order they were made.
  ReceiverLink& At(std::size_t index) const { return *entries_.at(index).Link; }
  // Entry number of the lines of link that name no entry point.
  [[nodiscard]] uint8_t EntryOrdinalOf(const ReceiverLink& link) const;

 signals:
  void lineReceived(const std::string& line, const traffic::LineOrigin& origin);
  // Something the user should read in the log pane.
  void message(const std::string& text);
  // A link opened and got its Close-submenu item.
  void linkListed(const QString& description);
  // A listed link closed and lost its item (a link that fails keeps its caption text).
  void linkClosed(const QString& description);

 private:
  struct Entry {
    ReceiverLink* Link;
    QAction* Item;      // its Close-submenu item; nullptr while it has none
    int Position = -1;  // the item's place in the submenu, -1 without one
  };

  void Adopt(ReceiverLink* link);
  void Forget(ReceiverLink* link);
  void ShowState(ReceiverLink& link, LinkState state);
  void Renumber();
  [[nodiscard]] Entry* EntryOf(const ReceiverLink& link);
  [[nodiscard]] const Entry* EntryOf(const ReceiverLink& link) const;
  [[nodiscard]] ReceiverLink* LinkOfItem(const QAction* item) const;

  QMenu* closeMenu_;
  int localRelayPort_ = DefaultRelayPort;
  std::vector<Entry> entries_;  // in the order the links were made
};

}  // namespace traffic
