#pragma once
// What one receiver link's lines came to since it was opened, and how many arrive per
// second now: a technician judges a radio link by its error counts and its rate.
#include <array>
#include <cstdint>

#include "toolkit/DateTime.h"
#include "traffic/core/Decoder.h"

namespace traffic {

class LinkTally {
 public:
  // The rate is the mean over this many whole seconds before the current one: long
  // enough to even out bursts, short enough to show a receiver that went quiet.
  static constexpr int RateSeconds = 5;

  // Counting starts at openedAt; the rate of a younger link is taken over its age.
  explicit LinkTally(toolkit::DateTime openedAt);

  void Count(DecodeResult result, toolkit::DateTime now);

  [[nodiscard]] uint64_t Lines() const { return lines_; }
  [[nodiscard]] uint64_t Accepted() const { return accepted_; }
  [[nodiscard]] uint64_t Malformed() const { return malformed_; }
  [[nodiscard]] uint64_t CheckFailed() const { return checkFailed_; }
  [[nodiscard]] toolkit::DateTime OpenedAt() const { return openedAt_; }
  [[nodiscard]] double LinesPerSecond(toolkit::DateTime now) const;

 private:
  struct Second {
    int64_t Number = -1;  // whole seconds since the epoch of DateTime; -1: unused
    uint32_t Lines = 0;
  };

  toolkit::DateTime openedAt_;
  uint64_t lines_ = 0;
  uint64_t accepted_ = 0;
  uint64_t malformed_ = 0;
  uint64_t checkFailed_ = 0;
  // The current second and the RateSeconds before it, by second number modulo the size.
  std::array<Second, RateSeconds + 1> seconds_{};
};

}  // namespace traffic
