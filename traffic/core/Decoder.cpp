#include "traffic/core/Decoder.h"

#include <charconv>
#include <cstring>

#include "toolkit/Text.h"
#include "traffic/core/SensorKinds.h"

namespace traffic {

namespace {
constexpr int PacketHexLength = 28;  // 14 packet bytes as hex digits
constexpr int PacketBytes = 14;
constexpr int CrcCoveredBytes = 11;  // bytes 0..10; 11..12 hold the complemented CRC
constexpr uint8_t NotHex = 0xFF;

// Value of each byte as a hex digit; NotHex for anything else. Upper case only when
// strict, as receivers write their packets.
constexpr std::array<uint8_t, 256> HexDigits(bool strict) {
  std::array<uint8_t, 256> t{};
  for (uint8_t& v : t) v = NotHex;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 10);
  if (!strict) {
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 10);
  }
  return t;
}
constexpr std::array<uint8_t, 256> StrictHex = HexDigits(true);
constexpr std::array<uint8_t, 256> AnyCaseHex = HexDigits(false);

uint8_t DigitOf(char c, const std::array<uint8_t, 256>& table) { return table[static_cast<uint8_t>(c)]; }

// The CRC of every byte value, one step of eight bit shifts each.
constexpr std::array<uint16_t, 256> CrcTable() {
  std::array<uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    uint16_t crc = static_cast<uint16_t>(b);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    t[b] = crc;
  }
  return t;
}
constexpr std::array<uint16_t, 256> CrcOfByte = CrcTable();

// The 28 digits into 14 bytes; false when one is no strict hex digit.
bool PacketFromHex(const char* hex, uint8_t* packet) {
  uint8_t bad = 0;
  for (int i = 0; i < PacketBytes; ++i) {
    const uint8_t hi = DigitOf(hex[2 * i], StrictHex);
    const uint8_t lo = DigitOf(hex[2 * i + 1], StrictHex);
    bad |= static_cast<uint8_t>(hi | lo);
    packet[i] = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
  }
  return (bad & 0xF0) == 0;  // NotHex has its high bits set, digits never
}

// The text up to the next comma (all of it without one); rest is left after that comma,
// or empty with `more` cleared.
std::string_view NextField(std::string_view& rest, bool& more) {
  const void* comma = std::memchr(rest.data(), ',', rest.size());
  if (comma == nullptr) {
    const std::string_view field = rest;
    rest = {};
    more = false;
    return field;
  }
  const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(comma) - rest.data());
  const std::string_view field = rest.substr(0, n);
  rest.remove_prefix(n + 1);
  return field;
}

// Suffix ",entry,entry name,sensor name" (further fields ignored): false when the entry
// number is not a number.
bool ReadSuffix(std::string_view suffix, Reading& reading) {
  bool more = true;
  const std::string_view entryField = NextField(suffix, more);
  int32_t entry = NoEntry;
  if (!entryField.empty() && !toolkit::TryStrToInt(entryField, entry)) return false;
  // Only the low 8 bits select the entry point; the name keeps the number as sent.
  reading.Entry = static_cast<uint8_t>(entry & 0xFF);
  const std::string_view entryName = more ? NextField(suffix, more) : std::string_view{};
  if (!entryName.empty()) {
    reading.EntryName = entryName;
  } else if (entry != NoEntry) {
    reading.NameEntryByNumber(entry);
  }
  if (more) reading.SensorName = NextField(suffix, more);
  return true;
}

// Packet layout: byte 0 type code; 1..4 (layout 0, low 2 bits of byte 4 excluded) or
// 1..8 (layout 1) serial number, little-endian; 11..12 the complemented CRC-16 of 0..10.
int64_t SerialOf(const uint8_t* p, uint8_t layout) {
  if (layout == 0) {
    return static_cast<int64_t>(p[1]) + (static_cast<int64_t>(p[2]) << 8) + (static_cast<int64_t>(p[3]) << 16) +
           (static_cast<int64_t>(p[4] & 0xFC) << 24);
  }
  if (layout == 1) {
    uint64_t v = 0;
    for (int i = 8; i >= 1; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
  }
  return 0;
}
}  // namespace

Reading& Reading::operator=(const Reading& other) {
  if (this == &other) return *this;
  Letter = other.Letter;
  Kind = other.Kind;
  Mark = other.Mark;
  SerialNumber = other.SerialNumber;
  Crc = other.Crc;
  std::memcpy(Packet, other.Packet, sizeof Packet);
  Entry = other.Entry;
  numberName_ = other.numberName_;
  // A name held by the other reading is taken from this one's own copy.
  EntryName = other.EntryName.data() == other.numberName_.data()
                  ? std::string_view(numberName_.data(), other.EntryName.size())
                  : other.EntryName;
  SensorName = other.SensorName;
  return *this;
}

void Reading::NameEntryByNumber(int32_t number) {
  static constexpr std::string_view Prefix = "Entry ";
  char* out = numberName_.data();
  std::memcpy(out, Prefix.data(), Prefix.size());
  const std::to_chars_result end = std::to_chars(out + Prefix.size(), out + numberName_.size(), number);
  EntryName = std::string_view(out, static_cast<std::size_t>(end.ptr - out));
}

uint16_t Crc16(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (const uint8_t b : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ CrcOfByte[(crc ^ b) & 0xFF]);
  return crc;
}

bool IsHexText(std::string_view text, bool strict) {
  if (text.size() % 2 != 0) return false;
  const std::array<uint8_t, 256>& table = strict ? StrictHex : AnyCaseHex;
  for (const char c : text) {
    if (DigitOf(c, table) == NotHex) return false;
  }
  return true;
}

void HexToBytes(std::string_view text, std::span<uint8_t> buffer) {
  const std::size_t n = std::min(buffer.size(), text.size() / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t hi = DigitOf(text[2 * i], AnyCaseHex);
    const uint8_t lo = DigitOf(text[2 * i + 1], AnyCaseHex);
    if (hi == NotHex || lo == NotHex) {
      std::memset(buffer.data(), 0, n);
      return;
    }
    buffer[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
}

uint8_t EntryOrdinal(int closeMenuPosition) {
  if (closeMenuPosition < 0 || closeMenuPosition > FirstLinkEntry) return NoEntry;
  return static_cast<uint8_t>(FirstLinkEntry - closeMenuPosition);
}

DecodeResult DecodeLine(std::string_view line, const LineOrigin& origin, ReadingSink& sink) {
  Reading reading;
  std::string_view data = line;
  if (const void* comma = std::memchr(line.data(), ',', line.size())) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(comma) - line.data());
    if (!ReadSuffix(line.substr(at + 1), reading)) return DecodeResult::Malformed;
    data = line.substr(0, at);
  } else {
    reading.Entry = origin.Entry;
    reading.EntryName = origin.Name;
  }

  const std::size_t n = data.size();
  if (n < PacketHexLength) return DecodeResult::Malformed;
  const char* hex = data.data() + (n - PacketHexLength);
  if (!PacketFromHex(hex, reading.Packet)) return DecodeResult::Malformed;

  const uint16_t crc = Crc16(std::span<const uint8_t>(reading.Packet, CrcCoveredBytes));
  const uint16_t check = static_cast<uint16_t>(reading.Packet[11] | (reading.Packet[12] << 8));
  if (static_cast<uint16_t>(~check) != crc) return DecodeResult::CheckFailed;

  if (n >= PacketHexLength + 2 && data[n - 30] == data[n - 29] && IsRepeaterLetter(data[n - 29])) {
    reading.Letter = data[n - 29];
  }
  // The type code's two digits are the first packet byte.
  const KindRecord* kind = Kinds().FindKindOfByte(reading.Packet[0]);
  if (kind != nullptr && kind->Kind != 0) {
    reading.Kind = kind->Kind;
    reading.Mark = kind->Mark;
  }
  reading.SerialNumber = SerialOf(reading.Packet, kind != nullptr && kind->Kind != 0 ? kind->Layout : 0);
  reading.Crc = crc;
  sink.ApplyReading(reading);
  return DecodeResult::Accepted;
}

}  // namespace traffic
