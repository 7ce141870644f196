/*
 * Counts each line of one link by its decode result and keeps a ring of per-second line counts,
 * indexed by whole second number modulo the ring's size. LinesPerSecond sums the ring's slots for
 * the whole seconds just before the current one and divides by how many there are.
 */
#include "traffic/core/LinkTally.h"

#include <algorithm>
#include <cmath>

namespace traffic {

namespace {
int64_t SecondNumber(toolkit::DateTime t) { return static_cast<int64_t>(std::floor(t * toolkit::SecondsPerDay)); }
}  // namespace

LinkTally::LinkTally(toolkit::DateTime openedAt) : openedAt_(openedAt) {}

void LinkTally::Count(DecodeResult result, toolkit::DateTime now) {
  ++lines_;
  switch (result) {
    case DecodeResult::Accepted: ++accepted_; break;
    case DecodeResult::Malformed: ++malformed_; break;
    case DecodeResult::CheckFailed: ++checkFailed_; break;
  }
  const int64_t number = SecondNumber(now);
  Second& slot = seconds_[static_cast<std::size_t>(number % static_cast<int64_t>(seconds_.size()))];
  // A slot still holding an older second number is reused for this second, starting again from
  // zero.
  if (slot.Number != number) slot = {.Number = number, .Lines = 0};
  ++slot.Lines;
}

double LinkTally::LinesPerSecond(toolkit::DateTime now) const {
  const int64_t current = SecondNumber(now);
  // Whole seconds the link has been counting before the current one, at most RateSeconds.
  const int64_t span = std::min<int64_t>(RateSeconds, current - SecondNumber(openedAt_));
  if (span <= 0) return 0.0;
  uint64_t lines = 0;
  for (const Second& s : seconds_) {
    // Example: opened in second 100, asked in second 102, so span is 2; seconds 100 and 101 are
    // summed and divided by 2.
    if (s.Number >= current - span && s.Number < current) lines += s.Lines;
  }
  return static_cast<double>(lines) / static_cast<double>(span);
}

}  // namespace traffic
