/*
 * Generates a simulated receiver's reading lines from a list of sensors built at construction,
 * each with a type code and serial number taken from the kind table. NextLine rolls once per line
 * between a malformed line and a valid one; valid lines take the sensors in turn or repeat the
 * last packet, and wrap the sealed packet's hex in a repeater prefix and an entry suffix. All
 * randomness comes from one mt19937, so a seed fixes the whole sequence, and each line's draws
 * shift those of every later line.
 */
#include "sim/LineGen.h"

#include <algorithm>

namespace sim {

namespace {
// Type codes of the kind table with their serial-number layouts (0: 30-bit, 1: 64-bit).
struct SimKind {
  uint8_t Code;
  int Layout;
};
constexpr SimKind
    SimKinds[] =
        {
            {0x10, 0}, {0x11, 0}, {0x08, 0}, {0x09, 0}, {0x19, 0}, {0x1A, 0}, {0x1F, 1}, {0x20, 1}, {0x22, 0},
            {0x23, 0}, {0x24, 0}, {0x25, 0}, {0x26, 0}, {0x40, 1}, {0x41, 1}, {0x42, 1}, {0x43, 1}, {0x53, 1},
            {0x54, 1}, {0x47, 1}, {0x48, 1}, {0x49, 1}, {0x4B, 1}, {0x4C, 1}, {0x4D, 1}, {0x51, 0}, {0x52, 0},
            {0x56, 1}, {0x57, 1}, {0x58, 0}, {0x59, 0}, {0x60, 0}, {0x61, 0}, {0x62, 0}, {0x63, 0}, {0x64, 0},
            {0x65, 0}, {0x66, 0}, {0x67, 0}, {0x73, 0}, {0x74, 0}, {0x75, 0}, {0x76, 0}, {0x77, 0}, {0x79, 0},
            {0x7C, 0}, {0x7D, 0}, {0xFF, 0},  // not in the table: the monitor shows it as Unknown
};
constexpr int SimKindCount = sizeof(SimKinds) / sizeof(SimKinds[0]);

const char* const EntryPlaces[] = {"Hall", "Lobby", "Yard", "Roof", "Tank Room", "Gate", "Cellar"};
constexpr int EntryPlaceCount = sizeof(EntryPlaces) / sizeof(EntryPlaces[0]);

constexpr int64_t Layout0Base = 0x10000000;          // top byte's two low bits stay 0
constexpr int64_t Layout1Base = 0x0100000000000000;  // a 64-bit serial number
constexpr int GarbageKinds = 7;
const char* const HexDigits = "0123456789ABCDEF";
constexpr uint8_t SpareByteWithLetters = 0xAF;  // byte 13 lies outside the CRC

SimulatedSensor MakeSensor(int i) {
  // Sensor i takes kind i modulo the table size, so kinds repeat; layout 0 serials stay within
  // Layout0Base plus 24 bits, so sensor 0 is type 0x10, serial 0x10000000, named Sensor 1.
  const SimKind& kind = SimKinds[i % SimKindCount];
  const int64_t serNo = kind.Layout == 0 ? Layout0Base + (i & 0xFFFFFF) : Layout1Base + i;
  return {kind.Code, kind.Layout, serNo, "Sensor " + std::to_string(i + 1)};
}
}  // namespace

const char* const UsageText =
    "ReceiverSim plays a receiver or gateway for Traffic: it streams reading lines\n"
    "(28 hex digits with a valid CRC, optional repeater letters and entry fields) to every\n"
    "TCP client on 127.0.0.1, or to a serial device. It reads and ignores the keep-alive.";

uint16_t Crc16(const uint8_t* data, int length) {
  uint16_t crc = 0;
  for (int i = 0; i < length; ++i) {
    uint8_t byte = data[i];
    for (int bit = 0; bit < 8; ++bit) {
      // Bits are taken low bit first and the register shifts right, xoring 0xA001, the
      // bit-reversed polynomial of CRC-16/ARC, from an initial 0.
      crc = ((crc ^ byte) & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
      byte >>= 1;
    }
  }
  return crc;
}

void SealPacket(Packet& packet) {
  // Only bytes 0..10 are covered; the complement is stored low byte first at 11 and 12, and byte
  // 13 stays outside the check.
  const uint16_t check = static_cast<uint16_t>(~Crc16(packet, 11));
  packet[11] = static_cast<uint8_t>(check & 0xFF);
  packet[12] = static_cast<uint8_t>(check >> 8);
}

std::string PacketHex(const Packet& packet) {
  std::string hex;
  hex.reserve(2 * PacketSize);
  for (uint8_t b : packet) {
    hex += HexDigits[b >> 4];
    hex += HexDigits[b & 0x0F];
  }
  return hex;
}

LineGen::LineGen(LineOptions options) : options_(options), rng_(options.Seed) {
  // Sensors at least 1 keeps the modulo in ValidLine from dividing by zero; Repeaters is capped by
  // the 32 letters of RepeaterLetters.
  options_.Sensors = std::max(1, options_.Sensors);
  options_.Repeaters = std::clamp(options_.Repeaters, 0, MaxRepeaters);
  options_.Entries = std::clamp(options_.Entries, 0, 254);  // 255 means no entry point
  for (int i = 0; i < options_.Sensors; ++i) sensors_.push_back(MakeSensor(i));
}

std::string LineGen::EntryName(int entry) {
  // Entries start at 1 and names cycle through the seven places: entry 1 is "Hall 1", entry 8
  // "Hall 8".
  return std::string(EntryPlaces[(entry - 1) % EntryPlaceCount]) + " " + std::to_string(entry);
}

std::string LineGen::NextLine() {
  const int roll = Pick(100);
  std::string line;
  // A single roll of 0..99 decides: with GarbagePercent 2, rolls 0 and 1 give a malformed line.
  if (roll < options_.GarbagePercent) {
    ++garbage_;
    line = GarbageLine();
  } else {
    line = ValidLine();
  }
  return line + (options_.CrLf ? "\r\n" : "\r");
}

void LineGen::NewPacket(const SimulatedSensor& sensor) {
  Packet& p = packet_;
  p[0] = sensor.TypeCode;
  const int serialBytes = sensor.Layout == 0 ? 4 : 8;
  // Layout 0 writes 4 serial bytes and leaves 5..10 for random data, layout 1 writes 8 and leaves
  // only 9..10; byte 13 is cleared because GarbageLine may have set it.
  for (int i = 0; i < serialBytes; ++i) p[1 + i] = static_cast<uint8_t>(sensor.SerialNumber >> (8 * i));
  for (int i = 1 + serialBytes; i < 11; ++i) p[i] = static_cast<uint8_t>(rng_());  // sensor data
  p[13] = 0;
  SealPacket(p);
}

std::string LineGen::ValidLine() {
  // A duplicate needs an earlier valid packet and reuses packet_ unchanged, but Prefix and Suffix
  // draw again, so the copy may arrive by another repeater or entry.
  const bool duplicate = havePacket_ && Pick(100) < options_.DupPercent;
  if (!duplicate) {
    packetSensor_ = nextSensor_;
    nextSensor_ = (nextSensor_ + 1) % sensors_.size();
    NewPacket(sensors_[packetSensor_]);
    havePacket_ = true;
  }
  return Prefix() + PacketHex(packet_) + Suffix(sensors_[packetSensor_]);
}

std::string LineGen::Prefix() {
  if (options_.Repeaters == 0) return {};
  // With 8 repeaters, picks 0..7 give "aa" to "hh" and pick 8 means heard directly, one line in
  // nine on average.
  const int r = Pick(options_.Repeaters + 1);  // the last choice: heard directly
  if (r == options_.Repeaters) return {};
  return std::string(2, RepeaterLetters[r]);
}

std::string LineGen::Suffix(const SimulatedSensor& sensor) {
  const std::string name = options_.SensorNames ? "," + sensor.Name : "";
  if (options_.Entries > 0) {
    const int entry = 1 + Pick(options_.Entries);
    return "," + std::to_string(entry) + "," + EntryName(entry) + name;
  }
  // Without entry points the empty entry fields are still written, so the sensor name stays the
  // fourth field: ",,,Sensor 5".
  return options_.SensorNames ? ",,," + sensor.Name : "";
}

std::string LineGen::GarbageLine() {
  LineGen::NewPacket(sensors_[Pick(static_cast<int>(sensors_.size()))]);
  // garbageKind_ walks the seven cases in order, so the eighth malformed line is case 0 again.
  havePacket_ = false;  // never duplicate a spoiled packet
  std::string hex = PacketHex(packet_);
  switch (garbageKind_++ % GarbageKinds) {
    case 0:  // lower-case digits; the spare last byte keeps a letter in even an all-digit packet
      packet_[PacketSize - 1] = SpareByteWithLetters;
      hex = PacketHex(packet_);
      std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
      return hex;
    case 1:  // CRC does not match
      // hex[4] is the high digit of byte 2, inside the serial number, so the data changes while
      // bytes 11 and 12 keep the old check value.
      hex[4] = hex[4] == '0' ? '1' : '0';
      return hex;
    case 2:  // far too short
      return "ERR " + std::to_string(Pick(1000));
    case 3:  // a stray character after the packet
      return hex + "X";
    case 4:  // a non-hex character inside
      hex[10] = 'G';
      return hex;
    case 5:  // entry number that is no number
      return hex + ",x,Hall";
    default: {  // line noise
      std::string noise(20 + Pick(60), ' ');
      for (char& c : noise) {
        // Random bytes, redrawn while they are CR or comma, fill 20 to 79 characters.
        do c = static_cast<char>(rng_());
        while (c == '\r' || c == ',');
      }
      return noise;
    }
  }
}

}  // namespace sim
