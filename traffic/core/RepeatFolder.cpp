/*
 * Keeps the last message and how many times in a row it came; FoldedText turns that count into the
 * shown line.
 */
#include "traffic/core/RepeatFolder.h"

namespace traffic {

namespace {
constexpr const char* TimesSign = "\xD7";  // the multiplication sign in Latin-1
}  // namespace

uint64_t RepeatFolder::Add(const std::string& message) {
  if (!message.empty() && count_ > 0 && message == last_) return ++count_;
  last_ = message;
  // An empty message leaves count_ at 0, so a blank line that comes again never matches.
  count_ = message.empty() ? 0 : 1;
  return 1;
}

void RepeatFolder::Clear() {
  last_.clear();
  count_ = 0;
}

std::string FoldedText(const std::string& message, uint64_t count) {
  if (count <= 1) return message;
  return message + " (" + TimesSign + std::to_string(count) + ")";
}

}  // namespace traffic
