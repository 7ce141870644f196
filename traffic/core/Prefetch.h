#pragma once
// Asks for a cache line well before it is used. The core's tables hold megabytes and a
// reading touches a few dozen lines spread over them; asked for at once, their
// misses overlap instead of following one another.
namespace traffic {

inline void Prefetch(const void* p) { __builtin_prefetch(p, 0); }
inline void PrefetchForWrite(const void* p) { __builtin_prefetch(p, 1); }

}  // namespace traffic
