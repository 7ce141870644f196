#pragma once
// Sensor kinds and identifiers: the kind names, the type codes a packet starts with,
// the repeater alphabet and the texts a sensor is known by.
#include <cstdint>
#include <string>

#include "traffic/core/TrafficModel.h"

namespace traffic {

constexpr int KindCount = 27;
extern const char* const KindNames[KindCount];

struct KindRecord {
  uint8_t Kind;
  uint8_t Layout;  // serial-number layout 0 or 1
  uint8_t Mark;
};

// Sorted lookup of two-hex-digit type codes (built once, read-only afterwards).
class KindList {
 public:
  static constexpr int Capacity = 47;

  KindList();  // filled with the 47 known type codes
  // nullptr when the exact two-character code is not listed.
  [[nodiscard]] const KindRecord* FindKind(const char* code2) const;
  // The same for a code given as the packet byte its two digits make.
  [[nodiscard]] const KindRecord* FindKindOfByte(uint8_t typeCode) const {
    return byByte_[typeCode] == 0 ? nullptr : &recs_[byByte_[typeCode] - 1];
  }
  int Count() const;

 private:
  void Add(uint16_t key, const KindRecord& rec);
  uint16_t keys_[Capacity] = {};  // the two code characters, first one high
  KindRecord recs_[Capacity] = {};
  int count_ = 0;
  uint8_t byByte_[256] = {};  // 1 + position of each code's record, 0 when unlisted
};
// The program's one list.
const KindList& Kinds();

// Name of a kind, "" beyond the table.
const char* KindName(uint8_t kind);

extern const char RepeaterLetters[33];  // 32 letters and a NUL
bool IsRepeaterLetter(char c);
std::string RepeaterLetter(uint8_t i);
uint8_t LocatorIndex(const uint8_t* bytes);
std::string SerialNumberText(int64_t serialNumber);
// The same 16 digits appended to out.
void AppendSerialNumberText(std::string& out, int64_t serialNumber);
// Name up to its first NUL, or the serial-number text when unnamed.
std::string DisplayName(const SensorRecord& s);

}  // namespace traffic
