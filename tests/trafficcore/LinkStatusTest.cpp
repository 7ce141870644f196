// What a link's status-bar field, tooltip and log-pane lines say.
#include <gtest/gtest.h>

#include "traffic/core/LinkStatus.h"

using namespace traffic;

namespace {
// One second as a fraction of a day, the unit DateTime counts in.
constexpr double Second = 1.0 / toolkit::SecondsPerDay;
const toolkit::DateTime Now = toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0);
// NeverTime marks Since or RetryAt as not set.
constexpr toolkit::DateTime None = toolkit::NeverTime;

LinkStatus Status(LinkPhase phase, toolkit::DateTime since = None, toolkit::DateTime retryAt = None,
                  std::string reason = "") {
  return {.Phase = phase, .Since = since, .RetryAt = retryAt, .Reason = std::move(reason)};
}

TEST(LinkStatus, StateTexts) {
  struct Case {
    LinkStatus status;
    std::string text;
  };
  // A Failed reason is shown as its text ("Connection refused" lower-cased, "TCP port out of
  // range" as is), or "not connected" if empty; Lost shows its time, not its reason. A retry 4.2 s
  // away reads "5 s", and one already past reads "0 s".
  const Case cases[] = {
      {Status(LinkPhase::Connecting), "connecting"},
      {Status(LinkPhase::Up, Now), "up"},
      {Status(LinkPhase::Closed), "closed"},
      {Status(LinkPhase::Failed, Now, None, "Connection refused"), "connection refused"},
      {Status(LinkPhase::Failed, Now, None, "TCP port out of range"), "TCP port out of range"},
      {Status(LinkPhase::Failed), "not connected"},
      {Status(LinkPhase::Lost, Now - 75 * Second, None, "Connection reset by peer"), "lost at 09:58:45"},
      {Status(LinkPhase::Failed, Now, Now + 4.2 * Second, "Connection refused"),
       "connection refused, reconnecting in 5 s"},
      {Status(LinkPhase::Lost, Now, Now + 300 * Second), "lost at 10:00:00, reconnecting in 300 s"},
      {Status(LinkPhase::Lost, Now, Now - Second), "lost at 10:00:00, reconnecting in 0 s"},
      // A try planned for a link that is up again or closed is no longer shown.
      {Status(LinkPhase::Up, Now, Now + Second), "up"},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkStateText(c.status, Now), c.text) << c.text;
}

TEST(LinkStatus, FieldShowsRateAndRejectedLinesOnceTheLinkHasBeenUp) {
  // The tally opened 10 s ago; before the link has been up, the field shows only the state.
  LinkTally tally(Now - 10 * Second);
  const LinkStatus connecting = Status(LinkPhase::Connecting);
  EXPECT_EQ(LinkFieldText("TCP/IP: 127.0.0.1|1", connecting, tally, Now), "TCP/IP: 127.0.0.1|1: connecting");

  for (int i = 0; i < 25; ++i) tally.Count(DecodeResult::Accepted, Now - (1 + i % 5) * Second);
  tally.Count(DecodeResult::Malformed, Now - 2 * Second);
  tally.Count(DecodeResult::CheckFailed, Now - 3 * Second);
  tally.Count(DecodeResult::CheckFailed, Now - 3 * Second);
  const LinkStatus up = Status(LinkPhase::Up, Now - 10 * Second);
  EXPECT_EQ(LinkFieldText("Local", up, tally, Now), "Local: up, 5.6 lines/s, 1 malformed, 2 failed check");
  const LinkStatus lost = Status(LinkPhase::Lost, Now, None, "Connection reset by peer");
  EXPECT_EQ(LinkFieldText("Local", lost, tally, Now),
            "Local: lost at 10:00:00, 5.6 lines/s, 1 malformed, 2 failed check");
}

TEST(LinkStatus, TotalsAndLogLinesNameTheLinkAndTheReason) {
  LinkTally tally(Now);
  tally.Count(DecodeResult::Accepted, Now);
  tally.Count(DecodeResult::CheckFailed, Now);
  const LinkStatus lost = Status(LinkPhase::Lost, Now, None, "Connection reset by peer");
  // Lines counts every outcome (2), Readings only accepted ones (1); the opening time is the
  // tally's, and the last problem is the status reason.
  EXPECT_EQ(LinkTotalsText("Serial: 2 (/dev/ttyUSB0)", lost, tally),
            "Serial: 2 (/dev/ttyUSB0)\nOpened at 12/16/26 10:00:00\nLines: 2\nReadings: 1\n"
            "Malformed: 0\nFailed check: 1\nLast problem: Connection reset by peer");
  EXPECT_EQ(ConnectFailureText("TCP/IP: 127.0.0.1|1", "Connection refused"),
            "Unable to connect with TCP/IP: 127.0.0.1|1: Connection refused");
  EXPECT_EQ(LossText("TCP/IP: 10.0.0.9|1000", "Connection reset by peer"),
            "TCP/IP: 10.0.0.9|1000 lost: Connection reset by peer");
}
}  // namespace
