#pragma once
// The program's receiver links. The list owns them, keeps the open ones in the order
// they opened (the Close submenu shows that order), gives each the entry number its
// lines carry when they name none (254 minus its place in that order, 255 without a
// place) and knows the local relay port, the port on which a TCP link to this machine
// describes itself as "Local". It needs no window: the headless monitor uses it too.
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "traffic/core/CommandLine.h"
#include "traffic/core/Decoder.h"
#include "traffic/links/ReceiverLink.h"

namespace traffic {

class SerialLink;
class TcpLink;

class LinkList : public QObject {
  Q_OBJECT
 public:
  explicit LinkList(QObject* parent = nullptr);

  // Starts a TCP link; how it goes arrives as signals.
  TcpLink& OpenTcp(const std::string& host, int port);
  // Opens a serial link. Raises toolkit::Error when the device cannot be opened; the
  // list then keeps no link.
  SerialLink& OpenSerial(int port, const std::string& device);

  // Closes every listed link, the last one first.
  void CloseAll();

  int LocalRelayPort() const { return localRelayPort_; }
  void SetLocalRelayPort(int port);

  std::size_t Count() const { return entries_.size(); }
  // The links in the order they were made.
  ReceiverLink& At(std::size_t index) const { return *entries_.at(index).Link; }
  // The open links in the order they were listed: their places.
  const std::vector<ReceiverLink*>& Listed() const { return listed_; }
  // Entry number of the lines of link that name no entry point.
  [[nodiscard]] uint8_t EntryOrdinalOf(const ReceiverLink& link) const;

 signals:
  void lineReceived(const std::string& line, const traffic::LineOrigin& origin);
  // Something the user should read in the log pane.
  void message(const std::string& text);
  // A link was listed or left the list; Listed() tells the new order.
  void listChanged();
  // A link opened and got its place.
  void linkListed(const QString& description);
  // A listed link closed and lost its place (a link that fails keeps its caption text).
  void linkClosed(const QString& description);

 private:
  struct Entry {
    ReceiverLink* Link;
    int Position = -1;  // its place among the listed links, -1 without one
  };

  void Adopt(ReceiverLink* link);
  void Forget(ReceiverLink* link);
  void ShowState(ReceiverLink& link, LinkState state);
  void Renumber();
  [[nodiscard]] Entry* EntryOf(const ReceiverLink& link);
  [[nodiscard]] const Entry* EntryOf(const ReceiverLink& link) const;

  int localRelayPort_ = DefaultRelayPort;
  std::vector<Entry> entries_;        // in the order the links were made
  std::vector<ReceiverLink*> listed_;  // the open ones, in the order they opened
};

}  // namespace traffic
