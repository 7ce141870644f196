/*
 * Folds a repeating failure into occasional lines. Note records each failure and says whether to
 * write it now. Flush writes the folded count once a minute has passed since the last written
 * line, and Rest writes it at once. All three share writtenAt_ and unwritten_.
 */
#include "discover/core/RepeatedFailure.h"

#include "discover/core/ElapsedMs.h"

namespace discover {

namespace {

constexpr long long MsPerSecond = 1000;

}  // namespace

std::optional<std::string> RepeatedFailure::Note(const std::string& message, toolkit::DateTime now) {
  ++count_;
  last_ = message;
  if (count_ == 1) firstAt_ = now;
  // The first, and the first after a quiet minute, stand for themselves.
  if (count_ == 1 || (unwritten_ == 0 && ElapsedMs(writtenAt_, now) >= FoldSeconds * MsPerSecond)) {
    writtenAt_ = now;
    return message;
  }
  ++unwritten_;
  return Flush(now);
}

std::optional<std::string> RepeatedFailure::Flush(toolkit::DateTime now) {
  if (ElapsedMs(writtenAt_, now) < FoldSeconds * MsPerSecond) return std::nullopt;
  return Rest(now);
}

std::optional<std::string> RepeatedFailure::Rest(toolkit::DateTime now) {
  if (unwritten_ == 0) return std::nullopt;
  std::string line = last_ + " (" + std::to_string(unwritten_) + (unwritten_ == 1 ? " failure" : " failures") +
                     " like it since " + toolkit::FormatDateTime("hh:nn:ss", writtenAt_) + ")";
  unwritten_ = 0;
  writtenAt_ = now;
  return line;
}

// Resets the counters, both time marks and the last message.
void RepeatedFailure::Clear() { *this = RepeatedFailure(); }

}  // namespace discover
