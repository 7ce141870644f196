#pragma once
// Turns one received text line into a Reading: 28 hex digits, CRC-16, kind,
// serial number, repeater letter and the optional comma fields.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "traffic/core/TrafficModel.h"

namespace traffic {

// First entry number given to a link's lines without comma fields; the link in the n-th
// place of the Close submenu (from 0) gives 254 - n.
constexpr uint8_t FirstLinkEntry = 254;

// Entry number of the lines of the link at a Close-submenu position (-1: none). A place
// beyond the 255th would alias a real entry number: it counts as none too.
[[nodiscard]] uint8_t EntryOrdinal(int closeMenuPosition);

// Where a line came from, for lines that name no entry point themselves.
struct LineOrigin {
  uint8_t Entry = NoEntry;  // the link's entry ordinal
  std::string Name;         // the link's description
};

// One decoded packet. The names view the line, the description of its origin, or text
// the reading holds itself ("Entry 5"): they stay valid while the line and the origin do,
// and a copy of a reading keeps its own text.
struct Reading {
  char Letter = '\0';  // repeater letter, NUL when none
  uint8_t Kind = 0;
  uint8_t Mark = 0;
  int64_t SerialNumber = 0;
  uint16_t Crc = 0;
  uint8_t Packet[28] = {};  // first 14 bytes: the packet; the rest 0
  uint8_t Entry = NoEntry;  // 255 = no entry point
  std::string_view EntryName;
  std::string_view SensorName;

  Reading() = default;
  Reading(const Reading& other) { *this = other; }
  Reading& operator=(const Reading& other);
  // Names the entry point "Entry " and its number, as sent.
  void NameEntryByNumber(int32_t number);

 private:
  std::array<char, 24> numberName_{};  // "Entry -2147483648" at most
};

// Receives every reading the decoder forms (reading processing).
class ReadingSink {
 public:
  virtual ~ReadingSink() = default;
  virtual void ApplyReading(const Reading& reading) = 0;
};

// CRC-16/ARC (reflected polynomial 0xA001, initial value 0).
[[nodiscard]] uint16_t Crc16(std::span<const uint8_t> bytes);
// Even length and digits 0-9 A-F only (a-f too when not strict); "" passes.
[[nodiscard]] bool IsHexText(std::string_view text, bool strict);
// Pairs of hex digits (either case) into the buffer, as many as fit; a pair that is no
// hex number zeroes every byte the text would have filled and stops.
void HexToBytes(std::string_view text, std::span<uint8_t> buffer);

// What became of a line: a reading handed to the sink, or why it was dropped. A line
// that is no packet at all is told apart from a packet that failed its CRC: many of
// the latter point at radio trouble, many of the former at a wrong port or speed.
enum class DecodeResult { Accepted, Malformed, CheckFailed };

DecodeResult DecodeLine(std::string_view line, const LineOrigin& origin, ReadingSink& sink);

}  // namespace traffic
