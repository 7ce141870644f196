/*
 * Samples this process's memory for the soak: resident size from /proc/self/statm, and live heap
 * bytes from glibc's mallinfo2, or from the AddressSanitizer runtime when GCC's macro or Clang's
 * feature test shows an instrumented build.
 */
#include "sim/ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define SNT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNT_ASAN 1
#endif
#endif

#ifdef SNT_ASAN
// The sanitizer runtime's count of live heap bytes (g++ ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace sim {

uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // The second statm field counts resident pages, so it is scaled by the page size; a failed read
  // gives 0.
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t HeapBytesInUse() {
#ifdef SNT_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

bool ResidentIsMeaningful() {
#ifdef SNT_ASAN
  return false;
#else
  return true;
#endif
}

}  // namespace sim
