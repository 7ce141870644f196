#pragma once
// Turns one received text line into a Reading: 28 hex digits, CRC-16, kind,
// serial number, repeater letter and the optional comma fields.
#include <cstdint>
#include <string>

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

struct Reading {
  char Letter;        // repeater letter, NUL when none
  uint8_t Kind;
  uint8_t Mark;
  int64_t SerialNumber;
  uint16_t Crc;
  uint8_t Packet[28];  // first 14 bytes: the packet; the rest 0
  uint8_t Entry;       // 255 = no entry point
  std::string EntryName;
  std::string SensorName;
};

// Receives every reading the decoder forms (reading processing).
class ReadingSink {
 public:
  virtual ~ReadingSink() = default;
  virtual void ApplyReading(const Reading& reading) = 0;
};

uint16_t Crc16(const uint8_t* buffer, uint16_t length);
bool IsHexText(const std::string& text, bool strict);
void HexToBytes(const std::string& text, uint8_t* buffer, int maxCount);

// What became of a line: a reading handed to the sink, or why it was dropped. A line
// that is no packet at all is told apart from a packet that failed its CRC: many of
// the latter point at radio trouble, many of the former at a wrong port or speed.
enum class DecodeResult { Accepted, Malformed, CheckFailed };

DecodeResult DecodeLine(const std::string& line, const LineOrigin& origin, ReadingSink& sink);

}  // namespace traffic
