#pragma once
// Turns one received text line into a TReading: 28 hex digits, CRC-16, kind,
// serial number, repeater letter and the optional comma fields.
#include <cstdint>
#include <string>

#include "glbTraf.h"

// What the decoder needs of the link a line came from.
class TLinkInfo {
 public:
  virtual ~TLinkInfo() = default;
  virtual std::string Description() const = 0;
  // Position of the link's item in the Close submenu, -1 when it has none.
  virtual int MenuPosition() const = 0;
};

struct TReading {
  char Letter;        // repeater letter, NUL when none
  uint8_t Kind;
  uint8_t Mark;
  int64_t SerNo;
  uint16_t Crc;
  uint8_t Packet[28];  // first 14 bytes: the packet; the rest 0
  uint8_t Entry;       // 255 = no entry point
  std::string EntryName;
  std::string SensorName;
};

// Receives every reading the decoder forms (reading processing).
class TReadingSink {
 public:
  virtual ~TReadingSink() = default;
  virtual void ApplyReading(const TReading& reading) = 0;
};

uint16_t Crc16(const uint8_t* buffer, uint16_t length);
bool IsHexText(const std::string& text, bool strict);
void HexToBytes(const std::string& text, uint8_t* buffer, int maxCount);

// True when a reading was formed and handed to sink; false when the line was dropped.
bool DecodeLine(const TLinkInfo& link, const std::string& line, TReadingSink& sink);
