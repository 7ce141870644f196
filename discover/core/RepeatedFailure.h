#pragma once
// Folds a failure that repeats, such as a request the network refuses on every tick of a
// sweep: the first is written at once, the ones after it are counted and written as one
// line with their count at most once a minute.
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/DateTime.h"

namespace discover {

class RepeatedFailure {
 public:
  static constexpr int32_t FoldSeconds = 60;

  // The line to write for this failure now, if any.
  [[nodiscard]] std::optional<std::string> Note(const std::string& message, toolkit::DateTime now);
  // The line for failures counted but not written yet, once their minute is over.
  [[nodiscard]] std::optional<std::string> Flush(toolkit::DateTime now);
  // The same before the minute is over: the run or the count ends (Refresh, closing).
  [[nodiscard]] std::optional<std::string> Rest(toolkit::DateTime now);
  void Clear();

  uint64_t Count() const { return count_; }  // failures since the first (or since Clear)
  const std::string& Last() const { return last_; }
  toolkit::DateTime FirstAt() const { return firstAt_; }

 private:
  uint64_t count_ = 0;
  uint64_t unwritten_ = 0;
  std::string last_;
  toolkit::DateTime firstAt_ = toolkit::NeverTime;
  toolkit::DateTime writtenAt_ = toolkit::NeverTime;
};

}  // namespace discover
