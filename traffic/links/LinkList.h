#pragma once
// The program's receiver links. The list owns them, keeps the open ones in the order
// they opened (the Close submenu shows that order), gives each the entry number its
// lines carry when they name none (254 minus its place in that order, 255 without a
// place) and knows the local relay port, the port on which a TCP link to this machine
// describes itself as "Local". It needs no window: the headless monitor uses it too.
// Each link has a supervisor that keeps its status and counts and, with reconnecting
// on, tries a lost or refused link again; Waiting() are those between two tries.
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Clock.h"
#include "traffic/core/CommandLine.h"
#include "traffic/core/Decoder.h"
#include "traffic/links/ReceiverLink.h"

namespace traffic {

class LinkSupervisor;
class SerialLink;
class TcpLink;

class LinkList : public QObject {
  Q_OBJECT
 public:
  // clock: the times of the links' status (when a link was lost, when it is tried).
  explicit LinkList(const toolkit::Clock& clock, QObject* parent = nullptr);

  // Starts a TCP link; how it goes arrives as signals.
  TcpLink& OpenTcp(const std::string& host, int port);
  // Opens a serial link. Raises toolkit::Error when the device cannot be opened; the
  // list then keeps no link.
  SerialLink& OpenSerial(int port, const std::string& device);

  // Closes every listed link, the last one first, and stops every link's tries.
  void CloseAll();
  // Connect > Close on a link waiting for its next try: no more tries.
  void StopTrying(ReceiverLink& link);

  int LocalRelayPort() const { return localRelayPort_; }
  void SetLocalRelayPort(int port);
  // Seconds before a lost or refused link made from now on is tried again; 0: never.
  void SetReconnectSec(int seconds) { reconnectSec_ = seconds; }

  std::size_t Count() const { return entries_.size(); }
  // The links in the order they were made.
  ReceiverLink& At(std::size_t index) const { return *entries_.at(index).Link; }
  const LinkSupervisor& SupervisorAt(std::size_t index) const { return *entries_.at(index).Watch; }
  // The open links in the order they were listed: their places.
  const std::vector<ReceiverLink*>& Listed() const { return listed_; }
  // The links that are not open and wait for their next try, in the order they were made.
  [[nodiscard]] std::vector<ReceiverLink*> Waiting() const;
  // Entry number of the lines of link that name no entry point.
  [[nodiscard]] uint8_t EntryOrdinalOf(const ReceiverLink& link) const;
  // Counts what became of a line of link.
  void CountLine(const ReceiverLink& link, DecodeResult result);

 signals:
  void lineReceived(const std::string& line, const traffic::LineOrigin& origin, const traffic::ReceiverLink* link);
  // Something the user should read in the log pane.
  void message(const std::string& text);
  // A link failed to open or was lost: a log-pane line naming it and the reason.
  void problem(const std::string& text);
  // A socket or port error of a link that was up.
  void linkError(const std::string& text);
  // A link was listed or left the list, or began or stopped waiting for a try; Listed()
  // and Waiting() tell the new order.
  void listChanged();
  // A link was made, or the status of one changed.
  void statusChanged();
  // A link opened and got its place.
  void linkListed(const QString& description);
  // A listed link closed and lost its place (a link that fails keeps its caption text).
  void linkClosed(const QString& description);

 private:
  struct Entry {
    ReceiverLink* Link;
    LinkSupervisor* Watch;
    int Position = -1;     // its place among the listed links, -1 without one
    bool Waiting = false;  // as last announced by listChanged
  };

  void Adopt(ReceiverLink* link);
  void Forget(ReceiverLink* link);
  void ShowState(ReceiverLink& link, LinkState state);
  void FollowStatus();
  void Renumber();
  [[nodiscard]] bool IsWaiting(const Entry& entry) const;
  [[nodiscard]] Entry* EntryOf(const ReceiverLink& link);
  [[nodiscard]] const Entry* EntryOf(const ReceiverLink& link) const;

  const toolkit::Clock& clock_;
  int localRelayPort_ = DefaultRelayPort;
  int reconnectSec_ = 0;
  std::vector<Entry> entries_;         // in the order the links were made
  std::vector<ReceiverLink*> listed_;  // the open ones, in the order they opened
};

}  // namespace traffic
