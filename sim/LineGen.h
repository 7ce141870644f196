#pragma once
// Reading lines as a receiver sends them: an optional doubled repeater letter,
// 14 packet bytes as 28 upper-case hex digits with their CRC, and optional fields
// ",entry,entry name,sensor name"; now and then a duplicate or a malformed line.
// Qt-free, deterministic for a given seed.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct TSimOptions {
  int Sensors = 20;
  int Repeaters = 0;       // 0..32 repeaters relaying part of the traffic
  int Entries = 0;         // entry points 1..Entries named in the suffix; 0 = no suffix
  bool SensorNames = false;
  int DupPercent = 0;      // lines that repeat the previous packet
  int GarbagePercent = 0;  // malformed lines
  bool CrLf = false;       // end lines with CR LF instead of CR
  uint32_t Seed = 1;
};

// Packet layout: byte 0 type code, 1..4 (layout 0) or 1..8 (layout 1) serial number
// little-endian, then sensor data, 11..12 the complement of the CRC-16 of 0..10.
constexpr int PacketSize = 14;
using TPacket = uint8_t[PacketSize];

uint16_t SimCrc16(const uint8_t* data, int length);  // CRC-16/ARC
void SealPacket(TPacket& packet);                      // stores the check value
std::string PacketHex(const TPacket& packet);          // 28 upper-case hex digits

struct TSimSensor {
  uint8_t TypeCode;
  int Layout;
  int64_t SerNo;
  std::string Name;
};

class TLineGen {
 public:
  static constexpr const char* RepeaterLetters = "abcdefghijklmnopqrstuvwxyz!@#$%^";
  static constexpr int MaxRepeaters = 32;

  explicit TLineGen(TSimOptions options);

  // The next line with its terminator.
  std::string NextLine();
  const std::vector<TSimSensor>& Sensors() const { return sensors_; }
  static std::string EntryName(int entry);
  uint64_t GarbageLines() const { return garbage_; }

 private:
  std::string ValidLine();
  std::string GarbageLine();
  void NewPacket(const TSimSensor& sensor);
  std::string Prefix();
  std::string Suffix(const TSimSensor& sensor);
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  TSimOptions options_;
  std::vector<TSimSensor> sensors_;
  std::mt19937 rng_;
  std::size_t nextSensor_ = 0;
  TPacket packet_{};
  std::size_t packetSensor_ = 0;
  bool havePacket_ = false;
  uint64_t garbage_ = 0;
  int garbageKind_ = 0;
};

// Text of --help.
extern const char* const SimUsage;
