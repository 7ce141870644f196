#pragma once
// The addresses "Scan List" probes: the [Scan List] section of the settings, keys 1, 2,
// 3, ... in the order of their numbers, each value an IPv4 address or a range
// "a.b.c.d-e.f.g.h" whose both ends are probed.
#include <string>
#include <vector>

#include "discover/core/AddressSweep.h"

namespace discover {

constexpr char ScanListSection[] = "Scan List";

struct ScanList {
  std::vector<SweepRange> Ranges;
  std::vector<std::string> Problems;  // one line per entry that was skipped, saying why
};

// lines: the section's lines as written, "key=value".
ScanList ReadScanList(const std::vector<std::string>& lines);

}  // namespace discover
