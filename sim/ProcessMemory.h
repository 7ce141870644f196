#pragma once
// This process's memory as the soak samples it: resident set size from /proc, and the
// heap bytes in use (the sanitizer's count under AddressSanitizer, where freed blocks
// wait in quarantine and the resident size grows for that alone).
#include <cstdint>

namespace sim {

// Resident set size in bytes; 0 when /proc cannot tell.
uint64_t ResidentBytes();
// Heap bytes allocated and not yet freed.
uint64_t HeapBytesInUse();
// Whether the resident size means what it says: false under AddressSanitizer.
bool ResidentIsMeaningful();

}  // namespace sim
