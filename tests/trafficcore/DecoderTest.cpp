// The reading decoder: CRC, hex helpers and DecodeLine on well-formed and malformed lines.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "traffic/core/Decoder.h"
#include "CoreRig.h"
#include "traffic/core/SensorKinds.h"

using namespace traffic;

namespace {
// A link at a Close-submenu position (-1: none), as the link list describes it.
LineOrigin Origin(const std::string& description, int closeMenuPosition) {
  // The DecodeLine cases show the result: a line without an entry field gets entry 254 minus the
  // position for positions 0 to 254, and 255 for any other position.
  return {EntryOrdinal(closeMenuPosition), description};
}

// Keeps each reading with its own copy of the names, which the reading only views.
class CollectingSink : public ReadingSink {
 public:
  std::vector<Reading> Readings;
  std::vector<std::string> EntryNames, SensorNames;
  void ApplyReading(const Reading& reading) override {
    // The Reading is copied as it is, and the name copies beside it are what the checks read.
    Readings.push_back(reading);
    EntryNames.emplace_back(reading.EntryName);
    SensorNames.emplace_back(reading.SensorName);
  }
};

// The CRC of the first 11 bytes is 0x4430. Its complement 0xBBCF is stored low byte first as CF BB
// in bytes 11 and 12, which is how the CoreRig PacketHex builder seals packets.
const std::string Dual = "1078563412000000000000CFBB00";    // type 10, serial 0x10345678
const std::string Analog = "4001020304050607080000EFAD00";  // type 40, layout 1

TEST(Crc16, KnownValues) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // An empty span gives 0 because the register starts at 0 and has no final XOR.
  EXPECT_EQ(Crc16(check), 0xBB3D);  // CRC-16/ARC check value
  EXPECT_EQ(Crc16(std::span(check, 0)), 0);
  const uint8_t packet[] = {0x10, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0};
  // This is the value that Dual's check bytes are built from.
  EXPECT_EQ(Crc16(packet), 0x4430);
}

// The table-driven CRC gives what the bit-by-bit definition gives.
TEST(Crc16, TableMatchesTheBitByBitDefinition) {
  // This is the reflected form: shift right each bit and XOR in 0xA001 when the low bit differs,
  // with no table.
  const auto bitByBit = [](std::span<const uint8_t> bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
      for (int bit = 0; bit < 8; ++bit, b = static_cast<uint8_t>(b >> 1)) {
        crc = ((crc ^ b) & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
      }
    }
    return crc;
  };
  std::mt19937 rng(3);
  uint8_t bytes[16];
  // Lengths cycle through n % 17, so every length from 0 (empty) to the full 16 bytes is compared
  // many times.
  for (int n = 0; n < 4000; ++n) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    // The random bytes of a buffer longer than the span are ignored, so only the span's bytes are
    // compared.
    const std::span<const uint8_t> part(bytes, static_cast<std::size_t>(n % 17));
    ASSERT_EQ(Crc16(part), bitByBit(part)) << n;
  }
}

TEST(HexText, StrictAndLoose) {
  struct Case {
    const char* text;
    bool strict, expected;
  } cases[] = {
      {"", true, true},     {"0A", true, true},   {"0a", true, false}, {"0a", false, true},
      {"ABC", true, false}, {"G0", false, false}, {"0 ", true, false}, {"FFEE", true, true},
  };
  // Strict accepts only upper-case digits in whole pairs, so ABC fails on its odd length. Loose
  // also takes lower case. G is rejected in both modes, and empty text passes.
  for (const Case& c : cases) EXPECT_EQ(IsHexText(c.text, c.strict), c.expected) << c.text;
}

TEST(HexText, BytesStopAtMaxAndZeroOnBadPair) {
  uint8_t buf[4] = {9, 9, 9, 9};
  // Only two pairs fit the span, so FF is never converted. Lower-case 1b is accepted here.
  HexToBytes("0A1bFF", std::span(buf, 2));
  EXPECT_EQ(buf[0], 0x0A);
  EXPECT_EQ(buf[1], 0x1B);
  EXPECT_EQ(buf[2], 9);  // beyond the maximum: untouched
  uint8_t bad[4] = {9, 9, 9, 9};
  // One bad pair zeroes the bytes for every pair in the text, not just the bad one.
  HexToBytes("0AZZ11", bad);  // 3 pairs converted at most; a bad pair zeroes them
  EXPECT_EQ(bad[0], 0);
  EXPECT_EQ(bad[1], 0);
  EXPECT_EQ(bad[2], 0);
  EXPECT_EQ(bad[3], 9);
}

struct DecodeCase {
  const char* name;
  std::string line;
  int menuPosition;
  DecodeResult result;
  char letter;
  uint8_t entry;
  std::string entryName;
  std::string sensorName;
};

TEST(DecodeLine, Cases) {
  constexpr DecodeResult Accepted = DecodeResult::Accepted;
  constexpr DecodeResult Malformed = DecodeResult::Malformed;
  constexpr DecodeResult CheckFailed = DecodeResult::CheckFailed;
  // Only a doubled lower-case letter or a doubled symbol before the packet becomes the letter. The
  // entry is decimal, keeps its low 8 bits (300 becomes 44), and 255 means none. The entry name
  // falls back to "Entry N", then to the link description when there is no suffix. A bad check
  // value is reported apart from malformed text.
  const std::vector<DecodeCase> cases = {
      {"worked example with names", "cc" + Dual + ",3,Lobby,Tank 1", 0, Accepted, 'c', 3, "Lobby", "Tank 1"},
      {"entry only", Dual + ",5", 0, Accepted, 0, 5, "Entry 5", ""},
      {"first Close item", Dual, 0, Accepted, 0, 254, "Serial: 1", ""},
      {"third Close item", Dual, 2, Accepted, 0, 252, "Serial: 1", ""},
      {"link without Close item", Dual, -1, Accepted, 0, 255, "Serial: 1", ""},
      {"255th Close item", Dual, 254, Accepted, 0, 0, "Serial: 1", ""},
      {"256th Close item", Dual, 255, Accepted, 0, 255, "Serial: 1", ""},
      {"Close item beyond entry range", Dual, 300, Accepted, 0, 255, "Serial: 1", ""},
      {"doubled d", "dd" + Dual, -1, Accepted, 'd', 255, "Serial: 1", ""},
      {"mixed pair", "de" + Dual, -1, Accepted, 0, 255, "Serial: 1", ""},
      {"upper-case pair", "DD" + Dual, -1, Accepted, 0, 255, "Serial: 1", ""},
      {"single letter", "d" + Dual, -1, Accepted, 0, 255, "Serial: 1", ""},
      {"symbol letter", "^^" + Dual, -1, Accepted, '^', 255, "Serial: 1", ""},
      {"leading text ignored", "xyz ##" + Dual, -1, Accepted, '#', 255, "Serial: 1", ""},
      {"leading line feed", "\n" + Dual + ",7", -1, Accepted, 0, 7, "Entry 7", ""},
      {"empty entry field", Dual + ",,Lobby", 0, Accepted, 0, 255, "Lobby", ""},
      {"empty suffix", Dual + ",", 0, Accepted, 0, 255, "", ""},
      {"entry 255 means none", Dual + ",255", 0, Accepted, 0, 255, "", ""},
      {"large entry keeps low bits", Dual + ",300", 0, Accepted, 0, 44, "Entry 300", ""},
      {"blank sensor name field", Dual + ",1,,", 0, Accepted, 0, 1, "Entry 1", ""},
      {"extra fields ignored", Dual + ",1,A,B,C,D", 0, Accepted, 0, 1, "A", "B"},
      {"entry x dropped", Dual + ",x,Lobby", 0, Malformed, 0, 0, "", ""},
      {"entry 3x dropped", Dual + ",3x", 0, Malformed, 0, 0, "", ""},
      {"lower-case hex dropped", "1078563412000000000000cfbb00", 0, Malformed, 0, 0, "", ""},
      {"trailing character dropped", Dual + "X", 0, Malformed, 0, 0, "", ""},
      {"trailing blank dropped", Dual + " ,1", 0, Malformed, 0, 0, "", ""},
      {"27 digits dropped", Dual.substr(1), 0, Malformed, 0, 0, "", ""},
      {"empty line dropped", "", 0, Malformed, 0, 0, "", ""},
      {"only a comma dropped", ",", 0, Malformed, 0, 0, "", ""},
      {"bad CRC dropped", PacketHex(0x10, 0x10345678, false), 0, CheckFailed, 0, 0, "", ""},
      {"packet after comma dropped", "," + Dual, 0, Malformed, 0, 0, "", ""},
  };
  for (const DecodeCase& c : cases) {
    CollectingSink sink;
    // Each case gets a fresh sink and its own origin, so no reading leaks between cases.
    EXPECT_EQ(DecodeLine(c.line, Origin("Serial: 1", c.menuPosition), sink), c.result) << c.name;
    // ASSERT guards the indexing of reading 0 below.
    ASSERT_EQ(sink.Readings.size(), c.result == Accepted ? 1u : 0u) << c.name;
    if (c.result != Accepted) continue;
    const Reading& r = sink.Readings[0];
    EXPECT_EQ(r.Letter, c.letter) << c.name;
    EXPECT_EQ(r.Entry, c.entry) << c.name;
    EXPECT_EQ(sink.EntryNames[0], c.entryName) << c.name;
    EXPECT_EQ(sink.SensorNames[0], c.sensorName) << c.name;
  }
}

// A name the reading makes itself ("Entry 5") goes with every copy of the reading; the
// other names view the line and the link's description.
TEST(DecodeLine, NamesStayWithCopiesOfTheReading) {
  const LineOrigin link = Origin("Serial: 1", 0);
  const std::vector<std::string> lines = {Dual + ",5", Dual + ",-2147483648", Dual, Dual + ",7,Hall,Tank"};
  std::vector<Reading> kept;
  // This sink stores only Readings, so any name it later shows must travel with the Reading
  // itself.
  struct : ReadingSink {
    std::vector<Reading>* Kept;
    void ApplyReading(const Reading& r) override { Kept->push_back(r); }
  } sink;
  sink.Kept = &kept;
  // lines outlives kept, so the names that view the line text stay valid for the checks.
  for (const std::string& line : lines) ASSERT_EQ(DecodeLine(line, link, sink), DecodeResult::Accepted);
  Reading assigned;
  // Copy-assignment is checked separately from copy construction in push_back.
  assigned = kept[0];
  kept.erase(kept.begin());  // the others move down by assignment
  EXPECT_EQ(assigned.EntryName, "Entry 5");
  EXPECT_EQ(kept[0].EntryName, "Entry -2147483648");
  // INT_MIN keeps its low 8 bits, which are 0, while its name keeps the full decimal text.
  EXPECT_EQ(kept[0].Entry, 0);
  EXPECT_EQ(kept[1].EntryName, "Serial: 1");
  EXPECT_EQ(kept[2].EntryName, "Hall");
  EXPECT_EQ(kept[2].SensorName, "Tank");
}

TEST(DecodeLine, PacketFields) {
  const LineOrigin link = Origin("TCP: x", -1);
  CollectingSink sink;
  ASSERT_EQ(DecodeLine(Dual, link, sink), DecodeResult::Accepted);
  ASSERT_EQ(DecodeLine(Analog, link, sink), DecodeResult::Accepted);
  ASSERT_EQ(DecodeLine(PacketHex(0xFF, 0xFFFFFFFFull), link, sink), DecodeResult::Accepted);  // unknown type
  // 0x07 in the top byte loses its low 2 bits, giving 0x04345678.
  ASSERT_EQ(DecodeLine(PacketHex(0x11, 0x07345678), link, sink), DecodeResult::Accepted);     // no mark

  const Reading& dual = sink.Readings[0];
  EXPECT_EQ(dual.Kind, 2);
  EXPECT_EQ(dual.Mark, 1);
  EXPECT_EQ(dual.SerialNumber, 0x10345678);
  EXPECT_EQ(SerialNumberText(dual.SerialNumber), "0000000010345678");
  EXPECT_EQ(dual.Crc, 0x4430);
  const uint8_t packet[14] = {0x10, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0xCF, 0xBB, 0};
  // Packet holds the 14 decoded bytes, check bytes included, and the rest of its 28 bytes stay
  // zero.
  EXPECT_EQ(std::memcmp(dual.Packet, packet, 14), 0);
  for (int i = 14; i < 28; ++i) EXPECT_EQ(dual.Packet[i], 0);

  const Reading& analog = sink.Readings[1];
  EXPECT_EQ(analog.Kind, 8);
  EXPECT_EQ(analog.Mark, 1);
  EXPECT_EQ(analog.SerialNumber, 0x0807060504030201);

  const Reading& unknown = sink.Readings[2];
  EXPECT_EQ(unknown.Kind, 0);
  EXPECT_EQ(unknown.Mark, 0);
  EXPECT_EQ(unknown.SerialNumber, 0xFCFFFFFF);  // layout 0 drops the low 2 bits of byte 4

  EXPECT_EQ(sink.Readings[3].Kind, 2);
  EXPECT_EQ(sink.Readings[3].Mark, 0);
  EXPECT_EQ(sink.Readings[3].SerialNumber, 0x04345678);

  // Layout 1 with the top bit set: a negative serial number.
  ASSERT_EQ(DecodeLine(PacketHex(0x1F, 0xF000000000000001ull), link, sink), DecodeResult::Accepted);
  EXPECT_EQ(sink.Readings[4].SerialNumber, static_cast<int64_t>(0xF000000000000001ull));
}

// Whatever the bytes and length, a line is either decoded or dropped; the sanitizer
// build catches any read outside it.
TEST(DecodeLine, ArbitraryBytesNeverReadOutside) {
  const LineOrigin link = Origin("Serial: 1", 0);
  CollectingSink sink;
  std::mt19937 rng(7);
  const std::string alphabet = "0123456789ABCDEFcd,\r\n\0x-";
  int accepted = 0;
  for (int n = 0; n < 20000; ++n) {
    const int len = static_cast<int>(rng() % 64);
    std::string line;
    for (int i = 0; i < len; ++i) {
      line += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    // About one line in three is a sealed packet with its letter pair. When len % 5 is 0 nothing
    // trails it and it is accepted, which keeps the EXPECT_GT below reachable.
    if (rng() % 3 == 0) line = "cc" + PacketHex(0x10, rng()) + line.substr(0, len % 5 == 0 ? 0 : 1);
    accepted += DecodeLine(line, link, sink) == DecodeResult::Accepted ? 1 : 0;
  }
  // Every accepted line delivered exactly one reading, and every rejected line delivered none.
  EXPECT_EQ(static_cast<int>(sink.Readings.size()), accepted);
  EXPECT_GT(accepted, 0);
}
}  // namespace
