/*
 * The first delay is clamped to 0..MaxDelaySec, and each call returns the current delay and
 * doubles the next one: 10, 20, 40, then up to 300.
 */
#include "traffic/core/ReconnectSchedule.h"

#include <algorithm>

namespace traffic {

ReconnectSchedule::ReconnectSchedule(int firstDelaySec)
    : firstDelaySec_(std::clamp(firstDelaySec, 0, MaxDelaySec)), nextDelaySec_(firstDelaySec_) {}

int ReconnectSchedule::NextDelaySec() {
  const int delay = nextDelaySec_;
  nextDelaySec_ = std::min(MaxDelaySec, nextDelaySec_ * 2);
  return delay;
}

}  // namespace traffic
