#include "LineAssembly.h"

#include <vector>

TLineAssembly::TLineAssembly(TLineSink sink) : sink_(std::move(sink)) {}

void TLineAssembly::Append(const char* data, std::size_t size) {
  pending_.append(data, size);

  // Cut first, deliver afterwards: a sink that clears or refills the buffer then
  // sees a consistent state.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t cr; (cr = pending_.find('\r', start)) != std::string::npos; start = cr + 1) {
    if (cr - start >= MinLineLength) lines.emplace_back(pending_, start, cr - start);
  }
  pending_.erase(0, start);
  if (pending_.size() > MaxPending) pending_.erase(0, pending_.size() - MaxPending);
  if (pending_.capacity() > MaxIdleCapacity) pending_.shrink_to_fit();

  if (!sink_) return;
  for (const std::string& line : lines) sink_(line);
}
