#pragma once
// The traffic model: fixed-capacity tables of entry points, repeaters and sensors,
// the serial-number index and the ring of the last receptions; the sensor kinds and
// the repeater alphabet. Nothing here allocates after construction.
#include <cstdint>
#include <string>

#include "toolkit/DateTime.h"
#include "toolkit/OrderedTree.h"

constexpr uint8_t NoEntry = 255;      // entry-point index / entry number meaning none
constexpr uint8_t NoRepeater = 255;   // repeater index meaning none
constexpr uint16_t NoSensor = 65535;  // sensor index meaning none
constexpr int32_t NoRead = -1;        // reception index / chain link meaning none

constexpr int MaxEntries = 32;
constexpr int MaxRepeats = 64;
constexpr int MaxSensors = 2000;
constexpr int MaxReads = 80000;
constexpr int EntrySlots = 4;     // entry points remembered per sensor
constexpr int RepeaterSlots = 16; // repeaters remembered per sensor
constexpr int EntryNameWidth = 39;   // field width; names hold at most 33 characters
constexpr int NameLength = 33;
constexpr int SensorNameWidth = 33;
constexpr int PayloadSize = 11;      // packet bytes 0..10
constexpr uint16_t NoGap = 65535;    // MinGap before any gap was measured

// Opaque handle of a window element (tree node, list row); 0 = none.
using TViewHandle = uint32_t;

struct TSensorStats {
  toolkit::DateTime LastTime;
  int32_t Count;
  int32_t Dups;
  float AvgGap;
  float RunAvg;
  uint16_t MaxGap;
  uint16_t MinGap;
};

struct TLinkStats : TSensorStats {
  uint8_t Spare[4];
};

struct TEntryRec {
  uint8_t Id;
  char Name[EntryNameWidth];
  TViewHandle Node;
  int32_t LastRead;
  int32_t FirstRead;
};

struct TRepeatRec {
  char Id;
  uint8_t Spare[7];
  TViewHandle Node;
  int32_t LastRead;
  int32_t FirstRead;
};

struct TSensorRec {
  int64_t SerNo;
  char Name[SensorNameWidth];
  uint8_t Kind;
  uint8_t Mark;
  uint8_t Payload[PayloadSize];
  TSensorStats Stats;
  uint8_t StatsSpare[4];
  TViewHandle Item;
  TViewHandle Node;
  int32_t LastRead;
  int32_t FirstRead;
  uint8_t EntryCnt;
  uint8_t EntryIds[EntrySlots];
  TLinkStats EntryStats[EntrySlots];
  uint8_t RepCnt;
  char RepIds[RepeaterSlots];
  TLinkStats RepStats[RepeaterSlots];
};

struct TReadRec {
  toolkit::DateTime Time;
  uint16_t Crc;
  uint8_t Entry;
  int32_t NextInEntry;
  int32_t PrevInEntry;
  uint8_t Repeater;
  int32_t NextInRepeater;
  int32_t PrevInRepeater;
  uint16_t Sensor;
  int32_t NextInSensor;
  int32_t PrevInSensor;
};

int CompareSerNoRecs(const void* a, const void* b);
int CompareSerNoKey(const void* key, const void* data);

// One instance is the program's (static storage); tests make their own on the heap.
// It must not move: the index points into its own tables.
struct TTrafficModel {
  TEntryRec Entries[MaxEntries];
  TRepeatRec Repeats[MaxRepeats];
  TSensorRec Sensors[MaxSensors];
  toolkit::TreeNode NdSerNo[MaxSensors];
  TReadRec Reads[MaxReads];
  uint8_t EntryCount = 0;
  uint8_t RepeatCount = 0;
  uint16_t SensorCount = 0;
  uint32_t ReadCount = 0;
  uint32_t ReadHead = 0;
  uint32_t ReadTail = 0;
  toolkit::OrderedTree SerNoIndex;

  TTrafficModel();
  TTrafficModel(const TTrafficModel&) = delete;
  TTrafficModel& operator=(const TTrafficModel&) = delete;

  bool FindEntry(uint8_t id, uint8_t& index) const;
  bool AddEntry(uint8_t id, uint8_t& index);
  bool FindRepeater(char letter, uint8_t& index) const;
  bool AddRepeater(char letter, uint8_t& index);
  bool FindSensor(int64_t serNo, uint16_t& index) const;
  bool AddSensor(uint8_t kind, int64_t serNo, uint16_t& index);
  void ClearTables();
};

// Position of id among the first n bytes of a slot list; 255 when absent or n is 0.
uint8_t IndexOfId(uint8_t id, const uint8_t* ids, uint8_t n);

// Sizes in bytes of this build's tables, as start-up reports them.
struct TTableSizes {
  std::size_t Entries, Repeats, Sensors, NdSerNo, Reads;
};
TTableSizes TableSizes();

// ---- Sensor kinds and identifiers ----
constexpr int KindCount = 27;
extern const char* const KindNames[KindCount];

struct TKindRec {
  uint8_t Kind;
  uint8_t Layout;  // serial-number layout 0 or 1
  uint8_t Mark;
};

// Sorted lookup of two-hex-digit type codes (built once, read-only afterwards).
class TKindList {
 public:
  TKindList();  // filled with the 47 known type codes
  // nullptr when the exact two-character code is not listed.
  const TKindRec* FindKind(const char* code2) const;
  int Count() const;
  static constexpr int Capacity = 47;

 private:
  void Add(uint16_t key, const TKindRec& rec);
  uint16_t keys_[Capacity] = {};  // the two code characters, first one high
  TKindRec recs_[Capacity] = {};
  int count_ = 0;
};
const TKindList& KindList();

extern const char RepeaterLetters[33];  // 32 letters and a NUL
bool IsRepeaterLetter(char c);
std::string RepeaterLetter(uint8_t i);
uint8_t LocatorIndex(const uint8_t* bytes);
std::string SerNoText(int64_t serNo);
// Name up to its first NUL, or the serial-number text when unnamed.
std::string DisplayName(const TSensorRec& s);
