#pragma once
// Where a receiver link stands, as its status-bar field, its tooltip and its log-pane
// lines say it.
#include <string>

#include "toolkit/DateTime.h"
#include "traffic/core/LinkTally.h"

namespace traffic {

enum class LinkPhase {
  Connecting,  // an attempt to open is under way
  Up,          // open; lines arrive
  Failed,      // the last attempt to open failed
  Lost,        // was up and went away without being closed
  Closed,      // closed by the user: no field, no more tries
};

struct LinkStatus {
  LinkPhase Phase = LinkPhase::Connecting;
  toolkit::DateTime Since = toolkit::NeverTime;    // when the phase began
  toolkit::DateTime RetryAt = toolkit::NeverTime;  // next try; NeverTime: none planned
  std::string Reason;                              // why it failed or was lost
};

// "connecting", "up", "connection refused" (the reason), "lost at hh:nn:ss", "closed",
// with ", reconnecting in n s" while a try is planned.
std::string LinkStateText(const LinkStatus& status, toolkit::DateTime now);
// The status-bar field: "<name>: <state>", and for a link that has been up the lines
// per second and the rejected lines: ", 12.5 lines/s, 0 malformed, 2 failed check".
std::string LinkFieldText(const std::string& name, const LinkStatus& status, const LinkTally& tally,
                          toolkit::DateTime now);
// The field's tooltip: the totals since the link was opened, one per line.
std::string LinkTotalsText(const std::string& name, const LinkStatus& status, const LinkTally& tally);

// Log-pane lines, naming the link (host|port or device) and the reason.
std::string ConnectFailureText(const std::string& name, const std::string& reason);
std::string LossText(const std::string& name, const std::string& reason);

}  // namespace traffic
