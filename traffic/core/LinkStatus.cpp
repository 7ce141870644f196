/*
 * Turns a link's phase, reason, retry time and tally into the texts of its status-bar field,
 * tooltip and log lines. LinkStateText gives the state that LinkFieldText builds on. Failed shows
 * the reason as the state, and Lost shows when the link went away. A retry countdown is added only
 * for these two phases, and only while RetryAt is set.
 */
#include "traffic/core/LinkStatus.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace traffic {

namespace {

constexpr const char* TimePattern = "hh:nn:ss";

// "Connection refused" reads as a state once its first letter is small.
std::string AsState(std::string reason) {
  // An empty reason still reads as a state.
  if (reason.empty()) return "not connected";
  // The first letter is lowered only when the second one is small: "Connection refused" becomes
  // "connection refused", while "EOF" and one-letter reasons stay as they are.
  if (reason.size() < 2 || !std::islower(static_cast<unsigned char>(reason[1]))) return reason;
  reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

std::string Rate(double linesPerSecond) {
  char text[32];
  // One decimal: 12.46 shows as 12.5.
  std::snprintf(text, sizeof text, "%.1f", linesPerSecond);
  return text;
}

bool RetryPlanned(const LinkStatus& status) {
  // A RetryAt left set in any other phase is ignored.
  return status.RetryAt != toolkit::NeverTime && (status.Phase == LinkPhase::Failed || status.Phase == LinkPhase::Lost);
}

}  // namespace

std::string LinkStateText(const LinkStatus& status, toolkit::DateTime now) {
  std::string text;
  switch (status.Phase) {
    case LinkPhase::Connecting: return "connecting";
    case LinkPhase::Up: return "up";
    case LinkPhase::Closed: return "closed";
    case LinkPhase::Failed: text = AsState(status.Reason); break;
    case LinkPhase::Lost: text = "lost at " + toolkit::FormatDateTime(TimePattern, status.Since); break;
  }
  if (RetryPlanned(status)) {
    // The wait is rounded up, so 4.2 s left shows 5. The 1e-6 stops float error from lifting an
    // exact 5 to 6. A retry time already past shows 0 because of fmax.
    const double seconds = std::ceil((status.RetryAt - now) * toolkit::SecondsPerDay - 1e-6);
    text += ", reconnecting in " + std::to_string(static_cast<long long>(std::fmax(0.0, seconds))) + " s";
  }
  return text;
}

std::string LinkFieldText(const std::string& name, const LinkStatus& status, const LinkTally& tally,
                          toolkit::DateTime now) {
  std::string text = name + ": " + LinkStateText(status, now);
  // A link that never came up and got no lines shows its state alone. One that has counted lines
  // keeps its rates even after it goes down.
  if (status.Phase != LinkPhase::Up && tally.Lines() == 0) return text;
  return text + ", " + Rate(tally.LinesPerSecond(now)) + " lines/s, " + std::to_string(tally.Malformed()) +
         " malformed, " + std::to_string(tally.CheckFailed()) + " failed check";
}

std::string LinkTotalsText(const std::string& name, const LinkStatus& status, const LinkTally& tally) {
  std::string text = name + "\nOpened at " + toolkit::FormatDateTime("mm/dd/yy hh:nn:ss", tally.OpenedAt()) +
                     "\nLines: " + std::to_string(tally.Lines()) + "\nReadings: " + std::to_string(tally.Accepted()) +
                     "\nMalformed: " + std::to_string(tally.Malformed()) +
                     "\nFailed check: " + std::to_string(tally.CheckFailed());
  // The last problem is listed only when a reason was recorded.
  if (!status.Reason.empty()) text += "\nLast problem: " + status.Reason;
  return text;
}

std::string ConnectFailureText(const std::string& name, const std::string& reason) {
  return "Unable to connect with " + name + ": " + reason;
}

std::string LossText(const std::string& name, const std::string& reason) { return name + " lost: " + reason; }

}  // namespace traffic
