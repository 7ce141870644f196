#include "traffic/core/Decoder.h"

#include <cstring>
#include <string_view>

#include "toolkit/Text.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {
constexpr int PacketHexLength = 28;  // 14 packet bytes as hex digits
constexpr int PacketBytes = 14;
constexpr int CrcCoveredBytes = 11;  // bytes 0..10; 11..12 hold the complemented CRC

int HexValue(char c, bool strict) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (!strict && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsHexView(std::string_view text, bool strict) {
  if (text.size() % 2 != 0) return false;
  for (char c : text) {
    if (HexValue(c, strict) < 0) return false;
  }
  return true;
}

// Field `index` (from 1) of a comma-separated text; empty fields count.
std::string_view Field(std::string_view text, int index) {
  std::size_t start = 0;
  for (int i = 1; i < index; ++i) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  const std::size_t end = text.find(',', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int FieldCount(std::string_view text) {
  int n = 1;
  for (char c : text) n += (c == ',');
  return n;
}

// Suffix ",entry,entry name,sensor name": false when the entry number is not a number.
bool ReadSuffix(std::string_view suffix, Reading& reading) {
  const int fields = FieldCount(suffix);
  const std::string_view entryField = Field(suffix, 1);
  int32_t entry = NoEntry;
  if (!entryField.empty() && !toolkit::TryStrToInt(std::string(entryField), entry)) return false;
  // Only the low 8 bits select the entry point; the name keeps the number as sent.
  reading.Entry = static_cast<uint8_t>(entry & 0xFF);
  const std::string_view entryName = fields >= 2 ? Field(suffix, 2) : std::string_view{};
  if (!entryName.empty()) {
    reading.EntryName.assign(entryName);
  } else if (entry != NoEntry) {
    reading.EntryName = "Entry " + std::to_string(entry);
  }
  if (fields >= 3) reading.SensorName.assign(Field(suffix, 3));
  return true;
}

// Packet layout: byte 0 type code; 1..4 (layout 0, low 2 bits of byte 4 excluded) or
// 1..8 (layout 1) serial number, little-endian; 11..12 the complemented CRC-16 of 0..10.
int64_t SerialOf(const uint8_t* p, uint8_t layout) {
  if (layout == 0) {
    return static_cast<int64_t>(p[1]) + (static_cast<int64_t>(p[2]) << 8) +
           (static_cast<int64_t>(p[3]) << 16) + (static_cast<int64_t>(p[4] & 0xFC) << 24);
  }
  if (layout == 1) {
    uint64_t v = 0;
    for (int i = 8; i >= 1; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
  }
  return 0;
}
}  // namespace

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0.
uint16_t Crc16(const uint8_t* buffer, uint16_t length) {
  uint16_t crc = 0;
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t b = buffer[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = ((crc ^ b) & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
      b >>= 1;
    }
  }
  return crc;
}

bool IsHexText(const std::string& text, bool strict) { return IsHexView(text, strict); }

void HexToBytes(const std::string& text, uint8_t* buffer, int maxCount) {
  const int pairs = static_cast<int>(text.size() / 2);
  const int n = maxCount < pairs ? maxCount : pairs;
  for (int i = 0; i < n; ++i) {
    const int hi = HexValue(text[2 * i], false);
    const int lo = HexValue(text[2 * i + 1], false);
    if (hi < 0 || lo < 0) {
      std::memset(buffer, 0, static_cast<std::size_t>(n));
      return;
    }
    buffer[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
}

uint8_t EntryOrdinal(int closeMenuPosition) {
  if (closeMenuPosition < 0 || closeMenuPosition > FirstLinkEntry) return NoEntry;
  return static_cast<uint8_t>(FirstLinkEntry - closeMenuPosition);
}

DecodeResult DecodeLine(const std::string& line, const LineOrigin& origin, ReadingSink& sink) {
  Reading reading{};
  reading.Entry = NoEntry;
  std::string_view data = line;
  const std::size_t comma = line.find(',');
  if (comma != std::string::npos) {
    if (!ReadSuffix(std::string_view(line).substr(comma + 1), reading)) return DecodeResult::Malformed;
    data = data.substr(0, comma);
  } else {
    reading.Entry = origin.Entry;
    reading.EntryName = origin.Name;
  }

  const std::size_t n = data.size();
  if (n < PacketHexLength) return DecodeResult::Malformed;
  const std::string_view hex = data.substr(n - PacketHexLength);
  if (!IsHexView(hex, true)) return DecodeResult::Malformed;
  for (int i = 0; i < PacketBytes; ++i) {
    reading.Packet[i] = static_cast<uint8_t>(HexValue(hex[2 * i], true) * 16 +
                                             HexValue(hex[2 * i + 1], true));
  }

  const uint16_t crc = Crc16(reading.Packet, CrcCoveredBytes);
  const uint16_t check = static_cast<uint16_t>(reading.Packet[11] | (reading.Packet[12] << 8));
  if (static_cast<uint16_t>(~check) != crc) return DecodeResult::CheckFailed;

  if (n >= PacketHexLength + 2 && data[n - 30] == data[n - 29] && IsRepeaterLetter(data[n - 29])) {
    reading.Letter = data[n - 29];
  }
  const KindRecord* kind = Kinds().FindKind(hex.data());
  const KindRecord none{0, 0, 0};
  if (kind == nullptr || kind->Kind == 0) kind = &none;
  reading.Kind = kind->Kind;
  reading.Mark = kind->Mark;
  reading.SerialNumber = SerialOf(reading.Packet, kind->Layout);
  reading.Crc = crc;
  sink.ApplyReading(reading);
  return DecodeResult::Accepted;
}

}  // namespace traffic
