#pragma once
// Reading lines as a receiver sends them: an optional doubled repeater letter,
// 14 packet bytes as 28 upper-case hex digits with their CRC, and optional fields
// ",entry,entry name,sensor name"; now and then a duplicate or a malformed line.
// Qt-free, deterministic for a given seed.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sim {

struct LineOptions {
  int Sensors = 20;
  int Repeaters = 0;  // 0..32 repeaters relaying part of the traffic
  int Entries = 0;    // entry points 1..Entries named in the suffix; 0 = no suffix
  bool SensorNames = false;
  int DupPercent = 0;      // lines that repeat the previous packet
  int GarbagePercent = 0;  // malformed lines
  bool CrLf = false;       // end lines with CR LF instead of CR
  uint32_t Seed = 1;
};

// Packet layout: byte 0 type code, 1..4 (layout 0) or 1..8 (layout 1) serial number
// little-endian, then sensor data, 11..12 the complement of the CRC-16 of 0..10.
constexpr int PacketSize = 14;
using Packet = uint8_t[PacketSize];

uint16_t Crc16(const uint8_t* data, int length);  // CRC-16/ARC
void SealPacket(Packet& packet);                  // stores the check value
std::string PacketHex(const Packet& packet);      // 28 upper-case hex digits

struct SimulatedSensor {
  uint8_t TypeCode;
  int Layout;
  int64_t SerialNumber;
  std::string Name;
};

class LineGen {
 public:
  static constexpr const char* RepeaterLetters = "abcdefghijklmnopqrstuvwxyz!@#$%^";
  static constexpr int MaxRepeaters = 32;

  explicit LineGen(LineOptions options);

  // The next line with its terminator.
  std::string NextLine();
  const std::vector<SimulatedSensor>& Sensors() const { return sensors_; }
  static std::string EntryName(int entry);
  uint64_t GarbageLines() const { return garbage_; }

 private:
  std::string ValidLine();
  std::string GarbageLine();
  void NewPacket(const SimulatedSensor& sensor);
  std::string Prefix();
  std::string Suffix(const SimulatedSensor& sensor);
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  LineOptions options_;
  std::vector<SimulatedSensor> sensors_;
  std::mt19937 rng_;
  std::size_t nextSensor_ = 0;
  Packet packet_{};
  std::size_t packetSensor_ = 0;
  bool havePacket_ = false;
  uint64_t garbage_ = 0;
  int garbageKind_ = 0;
};

// Text of --help.
extern const char* const UsageText;

}  // namespace sim
