#pragma once
// Entry and sensor names as received lines carry them. The packet's check value does not
// cover them, so line noise can put any byte there: control characters (below 0x20, and
// 0x7F) are stored as '?', so that no file or window ever carries them.
#include <cstddef>
#include <string>
#include <string_view>

namespace traffic {

constexpr char ControlStandIn = '?';

[[nodiscard]] constexpr char StoredNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F ? ControlStandIn : c;
}

// Copies at most maxLen characters of a name into a fixed field of width bytes,
// NUL-terminated when shorter than the field.
void StoreName(char* field, std::size_t width, std::string_view name, std::size_t maxLen);
// The whole name as stored, into text (its room is reused).
void AssignStoredName(std::string& text, std::string_view name);
// Whether a name as stored (an entry filter chosen among stored names) is the one received.
[[nodiscard]] bool IsStoredName(std::string_view stored, std::string_view received);

}  // namespace traffic
