#pragma once
// A 14-byte packet as a receiver sends it: bytes 11..12 carry the complemented CRC of
// bytes 0..10 (low byte first), and the whole goes out as 28 upper-case hex digits.
#include <cstdint>
#include <string>

#include "traffic/core/Decoder.h"

// Fills in the check bytes; a failed check is the right one with its lowest bit flipped.
inline std::string SealedPacketHex(uint8_t (&p)[14], bool validCrc) {
  uint16_t check = static_cast<uint16_t>(~traffic::Crc16(std::span<const uint8_t>(p, 11)));
  if (!validCrc) check ^= 1;
  p[11] = static_cast<uint8_t>(check & 0xFF);
  p[12] = static_cast<uint8_t>(check >> 8);
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : p) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}
