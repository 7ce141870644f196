#pragma once
// When a lost or refused receiver link is tried again: after the first delay, then
// after twice as long each time, up to MaxDelaySec; the count starts over once the
// link is up. A first delay of 0 means never.
namespace traffic {

class ReconnectSchedule {
 public:
  // Five minutes: a receiver that comes back is found soon, a dead one costs little.
  static constexpr int MaxDelaySec = 300;

  explicit ReconnectSchedule(int firstDelaySec = 0);

  [[nodiscard]] bool Enabled() const { return firstDelaySec_ > 0; }
  // Seconds to wait before the next try (0 when disabled); the one after waits twice
  // as long.
  int NextDelaySec();
  // The link is up: the next failure waits the first delay again.
  void Reset() { nextDelaySec_ = firstDelaySec_; }

 private:
  int firstDelaySec_;
  int nextDelaySec_;
};

}  // namespace traffic
