/*
 * Appends each chunk to pending_, cuts out the CR-terminated lines, keeps the unterminated tail,
 * and bounds that tail to its newest MaxPending bytes.
 */
#include "traffic/core/LineAssembly.h"

namespace traffic {

std::vector<std::string> LineAssembly::Append(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t cr; (cr = pending_.find('\r', start)) != std::string::npos; start = cr + 1) {
    // Back-to-back CRs give empty lines, which are skipped: "a\r\rb" yields "a" and leaves "b"
    // pending.
    if (cr > start) lines.emplace_back(pending_, start, cr - start);
  }
  // Any CR shows the sender ends its lines, so the overflow flag clears.
  if (start > 0) overflowing_ = false;
  pending_.erase(0, start);
  if (pending_.size() > MaxPending) {
    pending_.erase(0, pending_.size() - MaxPending);
    overflowing_ = true;
  }
  if (pending_.capacity() > MaxIdleCapacity) pending_.shrink_to_fit();
  return lines;
}

}  // namespace traffic
