#pragma once
// The traffic model: fixed-capacity tables of entry points, repeaters and sensors,
// the serial-number index and the ring of the last receptions. Nothing here allocates
// after construction.
#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>
#include <optional>

#include "toolkit/DateTime.h"
#include "toolkit/OrderedTree.h"

namespace traffic {

constexpr uint8_t NoEntry = 255;      // entry-point index / entry number meaning none
constexpr uint8_t NoRepeater = 255;   // repeater index meaning none
constexpr uint16_t NoSensor = 65535;  // sensor index meaning none
constexpr int32_t NoRead = -1;        // reception index / chain link meaning none
constexpr uint8_t NoSlot = 255;       // slot position meaning none

constexpr int MaxEntries = 32;
constexpr int MaxRepeaters = 64;
constexpr int MaxSensors = 2000;
constexpr int MaxReads = 80000;
constexpr int EntrySlots = 4;       // entry points remembered per sensor
constexpr int RepeaterSlots = 16;   // repeaters remembered per sensor
constexpr int EntryNameWidth = 39;  // field width; names hold at most 33 characters
constexpr int NameLength = 33;
constexpr int SensorNameWidth = 33;
constexpr int PayloadSize = 11;    // packet bytes 0..10
constexpr uint16_t NoGap = 65535;  // MinGap before any gap was measured

struct SensorStats {
  toolkit::DateTime LastTime;
  int32_t Count;
  int32_t Duplicates;
  float AverageGap;
  float RunningAverage;
  uint16_t MaxGap;
  uint16_t MinGap;
};

// The same figures for the receptions of one sensor through one entry point or repeater.
using PathStats = SensorStats;

struct EntryRecord {
  uint8_t Id;
  char Name[EntryNameWidth];
  int32_t LastRead;
  int32_t FirstRead;
};

struct RepeaterRecord {
  char Id;
  int32_t LastRead;
  int32_t FirstRead;
};

// What a reading and the ageing touch comes first, in the record's first cache line.
struct alignas(64) SensorRecord {
  SensorStats Stats;
  int64_t SerialNumber;
  int32_t LastRead;
  int32_t FirstRead;
  uint8_t Kind;
  uint8_t Mark;
  uint8_t EntryCount;
  uint8_t RepeaterCount;
  uint8_t EntryIds[EntrySlots];
  alignas(64) char RepeaterIds[RepeaterSlots];  // the second line: what only a reading touches
  uint8_t Payload[PayloadSize];
  char Name[SensorNameWidth];
  PathStats EntryStats[EntrySlots];
  PathStats RepeaterStats[RepeaterSlots];

  // Slot of an entry-point id / repeater letter among those in use; NoSlot when absent.
  [[nodiscard]] uint8_t EntrySlot(uint8_t id) const;
  [[nodiscard]] uint8_t RepeaterSlot(char letter) const;
};

// 40 bytes: the links after the time, without holes.
struct ReadRecord {
  toolkit::DateTime Time;
  int32_t NextInEntry;
  int32_t PrevInEntry;
  int32_t NextInRepeater;
  int32_t PrevInRepeater;
  int32_t NextInSensor;
  int32_t PrevInSensor;
  uint16_t Sensor;
  uint16_t Crc;
  uint8_t Entry;
  uint8_t Repeater;
};
static_assert(sizeof(ReadRecord) == 40);

// One instance is the program's (static storage); tests make their own on the heap.
// It must not move: the index points into its own tables.
struct TrafficModel {
  EntryRecord Entries[MaxEntries];
  RepeaterRecord Repeaters[MaxRepeaters];
  SensorRecord Sensors[MaxSensors];
  toolkit::TreeNode SerialIndexNodes[MaxSensors];
  ReadRecord Reads[MaxReads];
  uint8_t EntryCount = 0;
  uint8_t RepeaterCount = 0;
  uint16_t SensorCount = 0;
  uint32_t ReadCount = 0;
  uint32_t ReadHead = 0;
  uint32_t ReadTail = 0;
  toolkit::OrderedTree SerialIndex;
  // The same serial numbers by hash, for FindSensor: serials first heard in ascending
  // order (one installer's batch) turn the unbalanced tree into a list 2000 deep.
  static constexpr int SerialSlots = 4096;  // a power of two, twice the sensors
  uint16_t SerialHash[SerialSlots];         // sensor index, NoSensor = free
  int64_t SerialHashKeys[SerialSlots];      // its serial: a look-up reads no sensor record

  // The only way to make one: the tables start as fresh zero pages, touched as they are
  // used instead of all written at construction. A model on the stack or in reused
  // memory would start with whatever was there.
  static std::unique_ptr<TrafficModel> Create();
  TrafficModel(const TrafficModel&) = delete;
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size, std::align_val_t) noexcept;
  TrafficModel& operator=(const TrafficModel&) = delete;

  // Index of the record, nullopt when there is none.
  [[nodiscard]] std::optional<uint8_t> FindEntry(uint8_t id) const;
  [[nodiscard]] std::optional<uint8_t> FindRepeater(char letter) const;
  [[nodiscard]] std::optional<uint16_t> FindSensor(int64_t serialNumber) const;
  // Index of the new record; nullopt when the table is full or already holds the key.
  std::optional<uint8_t> AddEntry(uint8_t id);
  std::optional<uint8_t> AddRepeater(char letter);
  std::optional<uint16_t> AddSensor(uint8_t kind, int64_t serialNumber);
  void ClearTables();

 private:
  TrafficModel();
};

// Position of id among the first n bytes of a slot list; NoSlot when absent or n is 0.
uint8_t IndexOfId(uint8_t id, const uint8_t* ids, uint8_t n);

// Sizes in bytes of this build's tables, as start-up reports them.
struct TableSizes {
  std::size_t Entries, Repeaters, Sensors, SerialIndexNodes, Reads;
};
TableSizes ModelTableSizes();

}  // namespace traffic
