#pragma once
// Receiver links: one source of reading lines each (a serial port or a TCP connection).
// A link cuts its bytes into lines and announces them, its state changes, its failures
// and its messages with signals. Links never ask the user anything: whoever creates one
// has already chosen what it connects to.
#include <QObject>
#include <string>

#include "traffic/core/LineAssembly.h"

namespace traffic {

enum class LinkState { Open, Closed, Error };

class ReceiverLink : public QObject {
  Q_OBJECT
 public:
  explicit ReceiverLink(QObject* parent = nullptr);

  // The text the Close submenu, the caption and lines without an entry point know the
  // link by.
  virtual std::string Description() const = 0;
  // The text its status field and its log-pane lines name it by: what it connects to
  // (host|port, or the port number with its device), known before it ever opened.
  virtual std::string StatusName() const = 0;
  // Starts opening; the outcome arrives as stateChanged or failed. May raise
  // toolkit::Error when the outcome is known at once (see the link's own Open).
  virtual void Open() = 0;
  // Ends the link on the user's word: stateChanged(Closed) once it was open, never lost.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // Received bytes not yet delivered as a line.
  const std::string& Pending() const { return assembly_.Pending(); }

 signals:
  // One complete line, without its carriage return.
  void lineReceived(const std::string& line);
  void stateChanged(traffic::LinkState state);
  // An attempt to open failed; reason comes from the socket or the port.
  void failed(const std::string& reason);
  // The open link went away without Close (stateChanged(Closed) follows). byError: a
  // socket or port error (a reset connection, say) rather than an orderly hang-up.
  void lost(const std::string& reason, bool byError);
  // Something the user should read in the log pane.
  void message(const std::string& text);
  // Something wrong with what the receiver sends, for the log pane (opened for it).
  void problem(const std::string& text);

 protected:
  // Appends received bytes and announces the complete lines.
  void Receive(const char* data, std::size_t size);
  // Opening first empties the receive buffer.
  void ChangeState(LinkState state);

 private:
  LineAssembly assembly_;
  bool noLineEndSaid_ = false;
};

// What a link says when its receiver sends no line ends.
std::string NoLineEndText(const std::string& name);

}  // namespace traffic
