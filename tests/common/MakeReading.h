#pragma once
// One decoded reading as the decoder hands it to the core: kind 2 (mark 1) unless the
// caller changes it; entry 255 and letter '\0' mean heard directly, without entry point.
// The reading views the names it is given.
#include <cstdint>
#include <string_view>

#include "traffic/core/Decoder.h"

inline traffic::Reading MakeReading(int64_t serNo, uint8_t entry = 255, char letter = '\0', uint16_t crc = 0x1234,
                                    std::string_view entryName = {}, std::string_view sensorName = {}) {
  traffic::Reading r;
  r.Letter = letter;
  r.Kind = 2;
  r.Mark = 1;
  r.SerialNumber = serNo;
  r.Crc = crc;
  r.Entry = entry;
  r.EntryName = entryName;
  r.SensorName = sensorName;
  return r;
}
