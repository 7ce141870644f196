/*
 * Builds and keeps the model's fixed tables. Entry points and repeaters are found by a linear
 * scan; sensors are found through an open-addressed hash of serial numbers, kept beside an ordered
 * tree whose nodes come from a pool chained at construction. The model's own operator new maps
 * anonymous pages, so the tables start zero-filled. AddSensor inserts into the tree first and the
 * hash second. ClearTables resets the counts, the tree and the hash together and leaves the
 * records' contents in place.
 */
#include "traffic/core/TrafficModel.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sys/mman.h>

namespace traffic {

namespace {
// Compares instead of subtracting: a - b on 64-bit serials can overflow, and an int result would
// truncate it.
int CompareSerials(int64_t a, int64_t b) {
  if (a < b) return -1;
  return a > b ? 1 : 0;
}

int CompareSerialRecords(const void* a, const void* b) {
  return CompareSerials(static_cast<const SensorRecord*>(a)->SerialNumber,
                        static_cast<const SensorRecord*>(b)->SerialNumber);
}

// Comparator the tree uses for searches: the key points to a bare serial, not to a record.
int CompareSerialKey(const void* key, const void* data) {
  return CompareSerials(*static_cast<const int64_t*>(key), static_cast<const SensorRecord*>(data)->SerialNumber);
}

// First probe of a serial: Fibonacci hashing spreads consecutive serials apart.
uint32_t SerialProbe(int64_t serialNumber) {
  // 12 bits pick one of the 4096 slots; the static_assert keeps this in step with SerialSlots, so
  // the shift always yields an index in range.
  constexpr int Bits = 12;
  static_assert(TrafficModel::SerialSlots == 1 << Bits);
  // The product wraps modulo 2^64 and the top 12 bits are kept; the cast to unsigned gives
  // negative serials a defined value.
  return static_cast<uint32_t>((static_cast<uint64_t>(serialNumber) * 0x9E3779B97F4A7C15ull) >> (64 - Bits));
}

// Works as a modulus only because SerialSlots is a power of two: slot 4095 + 1 wraps to 0.
constexpr uint32_t SerialMask = TrafficModel::SerialSlots - 1;
}  // namespace

// The tables start zero-filled: the model lies in pages fresh from the system.
TrafficModel::TrafficModel() {
  // Chains every node to the next through its second field, with null after the last, so the tree
  // gets the whole table as its node pool.
  for (int i = 0; i < MaxSensors; ++i) {
    SerialIndexNodes[i] =
        toolkit::TreeNode{nullptr, i + 1 < MaxSensors ? &SerialIndexNodes[i + 1] : nullptr, nullptr, nullptr};
  }
  SerialIndex.SetNodePool(&SerialIndexNodes[0]);
  SerialIndex.CompareDD = CompareSerialRecords;
  SerialIndex.CompareKD = CompareSerialKey;
  // The hash must be filled explicitly, because the zero of fresh pages would read as sensor 0.
  std::fill(std::begin(SerialHash), std::end(SerialHash), NoSensor);
}

std::unique_ptr<TrafficModel> TrafficModel::Create() { return std::unique_ptr<TrafficModel>(new TrafficModel); }

void* TrafficModel::operator new(std::size_t size) {
  // An anonymous private mapping comes back zero-filled; failure throws bad_alloc, as the standard
  // operator new does.
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void* TrafficModel::operator new(std::size_t size, std::align_val_t) {
  return operator new(size);  // pages are aligned beyond any record's need
}

// Sized delete is needed because munmap has to be given the mapping's length.
void TrafficModel::operator delete(void* p, std::size_t size) noexcept {
  if (p != nullptr) ::munmap(p, size);
}

void TrafficModel::operator delete(void* p, std::size_t size, std::align_val_t) noexcept { operator delete(p, size); }

std::optional<uint8_t> TrafficModel::FindEntry(uint8_t id) const {
  for (uint8_t i = 0; i < EntryCount; ++i) {
    if (Entries[i].Id == id) return i;
  }
  return std::nullopt;
}

std::optional<uint8_t> TrafficModel::AddEntry(uint8_t id) {
  // A full table and a duplicate id are both refused, and nothing is changed.
  if (EntryCount >= MaxEntries || FindEntry(id)) return std::nullopt;
  const uint8_t index = EntryCount;
  EntryRecord& e = Entries[index];
  e.Id = id;
  // "Name" + (index + 1), written without a temporary string.
  std::memset(e.Name, 0, sizeof e.Name);
  std::memcpy(e.Name, "Name", 4);
  // Entry numbers count from 1: index 0 becomes "Name1" and index 11 becomes "Name12". The limit
  // of 32 entries keeps it within two digits.
  const int n = index + 1;
  if (n >= 10) {
    e.Name[4] = static_cast<char>('0' + n / 10);
    e.Name[5] = static_cast<char>('0' + n % 10);
  } else {
    e.Name[4] = static_cast<char>('0' + n);
  }
  e.LastRead = NoRead;
  e.FirstRead = NoRead;
  ++EntryCount;
  return index;
}

std::optional<uint8_t> TrafficModel::FindRepeater(char letter) const {
  for (uint8_t i = 0; i < RepeaterCount; ++i) {
    if (Repeaters[i].Id == letter) return i;
  }
  return std::nullopt;
}

std::optional<uint8_t> TrafficModel::AddRepeater(char letter) {
  if (RepeaterCount >= MaxRepeaters || FindRepeater(letter)) return std::nullopt;
  const uint8_t index = RepeaterCount;
  RepeaterRecord& r = Repeaters[index];
  r.Id = letter;
  r.LastRead = NoRead;
  r.FirstRead = NoRead;
  ++RepeaterCount;
  return index;
}

std::optional<uint16_t> TrafficModel::FindSensor(int64_t serialNumber) const {
  // The probe always meets a free slot, since at most 2000 of the 4096 slots are ever filled, so
  // the loop ends. Nothing is ever removed singly, so a free slot proves the serial is absent.
  for (uint32_t k = SerialProbe(serialNumber);; k = (k + 1) & SerialMask) {
    const uint16_t s = SerialHash[k];
    if (s == NoSensor) return std::nullopt;
    if (SerialHashKeys[k] == serialNumber) return s;
  }
}

std::optional<uint16_t> TrafficModel::AddSensor(uint8_t kind, int64_t serialNumber) {
  // The record is filled before the tree insert. If the tree refuses it, SensorCount and the hash
  // stay unchanged, and the record lies beyond the count.
  if (SensorCount >= MaxSensors || FindSensor(serialNumber)) return std::nullopt;
  SensorRecord& s = Sensors[SensorCount];
  s.SerialNumber = serialNumber;
  s.Kind = kind;
  std::memset(s.Name, 0, sizeof s.Name);
  s.Mark = 0;
  std::memset(s.Payload, 0, sizeof s.Payload);
  s.Stats = SensorStats{toolkit::NeverTime, 0, 0, 0.0f, 0.0f, 0, 0};
  s.LastRead = NoRead;
  s.FirstRead = NoRead;
  s.EntryCount = 0;
  s.RepeaterCount = 0;
  if (!SerialIndex.Insert(&s)) return std::nullopt;
  // Linear probing to the first free slot, the same sequence FindSensor follows.
  uint32_t k = SerialProbe(serialNumber);
  while (SerialHash[k] != NoSensor) k = (k + 1) & SerialMask;
  SerialHash[k] = SensorCount;
  SerialHashKeys[k] = serialNumber;
  return SensorCount++;
}

// The records and SerialHashKeys are not cleared: counts bound every table, and a free hash slot
// stops a look-up before its key is read.
void TrafficModel::ClearTables() {
  ReadCount = 0;
  ReadHead = 0;
  ReadTail = 0;
  EntryCount = 0;
  RepeaterCount = 0;
  SensorCount = 0;
  SerialIndex.Clear();
  std::fill(std::begin(SerialHash), std::end(SerialHash), NoSensor);
}

uint8_t SensorRecord::EntrySlot(uint8_t id) const { return IndexOfId(id, EntryIds, EntryCount); }

uint8_t SensorRecord::RepeaterSlot(char letter) const {
  return IndexOfId(static_cast<uint8_t>(letter), reinterpret_cast<const uint8_t*>(RepeaterIds), RepeaterCount);
}

// Linear scan of the first n ids; with n of 0 the result is NoSlot at once.
uint8_t IndexOfId(uint8_t id, const uint8_t* ids, uint8_t n) {
  for (uint8_t i = 0; i < n; ++i) {
    if (ids[i] == id) return i;
  }
  return NoSlot;
}

// sizeof on the member arrays gives each table's full capacity, whatever the counts hold.
TableSizes ModelTableSizes() {
  return TableSizes{sizeof(TrafficModel::Entries), sizeof(TrafficModel::Repeaters), sizeof(TrafficModel::Sensors),
                    sizeof(TrafficModel::SerialIndexNodes), sizeof(TrafficModel::Reads)};
}

}  // namespace traffic
