/*
 * Keeps the traffic tables in fixed arrays and fills them through Find/Add pairs. Entries and
 * repeaters are searched linearly by id, while sensors are found through an ordered tree keyed by
 * serial number, whose nodes come from a pool built in the constructor. Each Add refuses a full
 * table or an id already present and appends at the current count, so indices stay stable until
 * ClearTables resets the counts. The file also holds the sorted table of two-character type codes,
 * built once on first use, and helpers that turn serial numbers, repeater letters and names into
 * text.
 */
#include "glbTraf.h"
#include "toolkit/DateTime.h"
#include "toolkit/OrderedTree.h"

#include <cstring>

// ---- Model ----

TTrafficModel::TTrafficModel() {
  // Zero-filled like the program's static instance, also when a test makes one on the heap.
  std::memset(Entries, 0, sizeof Entries);
  std::memset(Repeats, 0, sizeof Repeats);
  std::memset(Sensors, 0, sizeof Sensors);
  std::memset(Reads, 0, sizeof Reads);
  // Chains the MaxSensors tree nodes into one list through each node's second link, with the last
  // ending in nullptr, and gives that chain to the index as its pool. The two compare functions
  // let the index order records by serial number and find them by a bare key.
  for (int i = 0; i < MaxSensors; ++i) {
    NdSerNo[i] = toolkit::TreeNode{nullptr, i + 1 < MaxSensors ? &NdSerNo[i + 1] : nullptr, nullptr,
                             nullptr};
  }
  SerNoIndex.SetNodePool(&NdSerNo[0]);
  SerNoIndex.CompareDD = CompareSerNoRecs;
  SerNoIndex.CompareKD = CompareSerNoKey;
}

bool TTrafficModel::FindEntry(uint8_t id, uint8_t& index) const {
  for (uint8_t i = 0; i < EntryCount; ++i) {
    if (Entries[i].Id == id) {
      index = i;
      return true;
    }
  }
  index = NoEntry;
  return false;
}

bool TTrafficModel::AddEntry(uint8_t id, uint8_t& index) {
  uint8_t found;
  // The found index is discarded because only existence matters: a duplicate id leaves the table
  // unchanged and index untouched.
  if (EntryCount >= MaxEntries || FindEntry(id, found)) return false;
  index = EntryCount;
  TEntryRec& e = Entries[index];
  e.Id = id;
  // "Name" + (index + 1), written without a temporary string.
  std::memset(e.Name, 0, sizeof e.Name);
  std::memcpy(e.Name, "Name", 4);
  // The number is the slot plus one, at most MaxEntries (32), so two digits suffice. Slot 0 gives
  // "Name1"; slot 11 gives n = 12 and "Name12". The memset keeps the rest NUL-terminated.
  int n = index + 1;
  if (n >= 10) {
    e.Name[4] = static_cast<char>('0' + n / 10);
    e.Name[5] = static_cast<char>('0' + n % 10);
  } else {
    e.Name[4] = static_cast<char>('0' + n);
  }
  e.LastRead = NoRead;
  e.FirstRead = NoRead;
  ++EntryCount;
  return true;
}

bool TTrafficModel::FindRepeater(char letter, uint8_t& index) const {
  for (uint8_t i = 0; i < RepeatCount; ++i) {
    if (Repeats[i].Id == letter) {
      index = i;
      return true;
    }
  }
  index = NoRepeater;
  return false;
}

bool TTrafficModel::AddRepeater(char letter, uint8_t& index) {
  uint8_t found;
  if (RepeatCount >= MaxRepeats || FindRepeater(letter, found)) return false;
  index = RepeatCount;
  TRepeatRec& r = Repeats[index];
  r.Id = letter;
  r.LastRead = NoRead;
  r.FirstRead = NoRead;
  ++RepeatCount;
  return true;
}

bool TTrafficModel::FindSensor(int64_t serNo, uint16_t& index) const {
  const toolkit::TreeNode* node = SerNoIndex.Find(&serNo);
  if (node == nullptr) {
    index = NoSensor;
    return false;
  }
  // The tree stores pointers to records in Sensors, so the pointer difference is the table index.
  index = static_cast<uint16_t>(static_cast<const TSensorRec*>(node->data) - Sensors);
  return true;
}

bool TTrafficModel::AddSensor(uint8_t kind, int64_t serNo, uint16_t& index) {
  uint16_t found;
  if (SensorCount >= MaxSensors || FindSensor(serNo, found)) return false;
  // The record is filled before insertion because the tree compares its SerNo. If Insert fails,
  // SensorCount is not advanced and the next add reuses the slot.
  TSensorRec& s = Sensors[SensorCount];
  s.SerNo = serNo;
  s.Kind = kind;
  std::memset(s.Name, 0, sizeof s.Name);
  s.Mark = 0;
  std::memset(s.Payload, 0, sizeof s.Payload);
  s.Stats = TSensorStats{toolkit::NeverTime, 0, 0, 0.0f, 0.0f, 0, 0};
  s.Item = 0;
  s.Node = 0;
  s.LastRead = NoRead;
  s.FirstRead = NoRead;
  s.EntryCnt = 0;
  s.RepCnt = 0;
  if (!SerNoIndex.Insert(&s)) return false;
  index = SensorCount;
  ++SensorCount;
  return true;
}

// Only the counts, the ring positions and the index are reset; record contents stay in memory
// until later adds overwrite them.
void TTrafficModel::ClearTables() {
  ReadCount = 0;
  ReadHead = 0;
  ReadTail = 0;
  EntryCount = 0;
  RepeatCount = 0;
  SensorCount = 0;
  SerNoIndex.Clear();
}

uint8_t IndexOfId(uint8_t id, const uint8_t* ids, uint8_t n) {
  for (uint8_t i = 0; i < n; ++i) {
    if (ids[i] == id) return i;
  }
  // 255 is the same value as NoEntry and NoRepeater.
  return 255;
}

// Compares instead of subtracting, because the difference of two int64 serial numbers can overflow
// or lose its sign when narrowed to int.
static int CompareSerNo(int64_t a, int64_t b) {
  if (a < b) return -1;
  return a > b ? 1 : 0;
}

// Record-to-record order, used by the tree when inserting.
int CompareSerNoRecs(const void* a, const void* b) {
  return CompareSerNo(static_cast<const TSensorRec*>(a)->SerNo,
                      static_cast<const TSensorRec*>(b)->SerNo);
}

// Key-to-record order, used by Find; the key points to a bare int64.
int CompareSerNoKey(const void* key, const void* data) {
  return CompareSerNo(*static_cast<const int64_t*>(key),
                      static_cast<const TSensorRec*>(data)->SerNo);
}

TTableSizes TableSizes() {
  // sizeof on the member arrays needs no instance, so the sizes are known without touching a
  // model.
  return TTableSizes{sizeof(TTrafficModel::Entries), sizeof(TTrafficModel::Repeats),
                     sizeof(TTrafficModel::Sensors), sizeof(TTrafficModel::NdSerNo),
                     sizeof(TTrafficModel::Reads)};
}

// ---- Kinds ----

const char* const KindNames[KindCount] = {
    "Unknown",     "2CntRange",   "DualCounter", "AngTemp",     "Discrete",    "AlarmTemp",
    "FireExt",     "Rotation",    "Analog",      "Analog16",    "Temperature", "Humidity",
    "PIR",         "Light",       "Marker",      "Thermistor",  "TempStatus",  "CountTemp",
    "FastCntTemp", "DirCount",    "CorrAnalog",  "ProxIr",      "Tc900",       "RepeaterII",
    "Humidity2",   "DualAnalog",  "CountAnalog"};

namespace {
struct TKindSeed {
  const char* Code;
  TKindRec Rec;
};

// Type codes in the order they are added; the list keeps them sorted.
constexpr TKindSeed KindSeeds[] = {
    {"10", {2, 0, 1}},  {"11", {2, 0, 0}},  {"08", {1, 0, 1}},  {"09", {1, 0, 0}},
    {"19", {3, 0, 1}},  {"1A", {3, 0, 0}},  {"1F", {4, 1, 1}},  {"20", {4, 1, 0}},
    {"22", {5, 0, 1}},  {"23", {5, 0, 0}},  {"24", {6, 0, 1}},  {"25", {6, 0, 0}},
    {"26", {7, 0, 0}},  {"40", {8, 1, 1}},  {"41", {8, 1, 0}},  {"42", {9, 1, 1}},
    {"43", {9, 1, 0}},  {"53", {10, 1, 1}}, {"54", {10, 1, 0}}, {"47", {11, 1, 1}},
    {"48", {11, 1, 0}}, {"49", {12, 1, 0}}, {"4B", {13, 1, 1}}, {"4C", {13, 1, 0}},
    {"4D", {14, 1, 0}}, {"51", {24, 0, 1}}, {"52", {24, 0, 0}}, {"56", {15, 1, 1}},
    {"57", {15, 1, 0}}, {"58", {16, 0, 1}}, {"59", {16, 0, 0}}, {"60", {17, 0, 1}},
    {"61", {17, 0, 0}}, {"62", {18, 0, 1}}, {"63", {18, 0, 0}}, {"64", {19, 0, 1}},
    {"65", {19, 0, 0}}, {"66", {20, 0, 1}}, {"67", {20, 0, 0}}, {"73", {26, 0, 1}},
    {"74", {26, 0, 0}}, {"75", {25, 0, 1}}, {"76", {25, 0, 0}}, {"77", {21, 0, 0}},
    {"79", {22, 0, 0}}, {"7C", {23, 0, 1}}, {"7D", {23, 0, 0}},
};
// A seed list that drifts from Capacity fails to build, so every listed code fits.
static_assert(sizeof KindSeeds / sizeof KindSeeds[0] == TKindList::Capacity);

uint16_t KeyOf(char c0, char c1) {
  // Packs the first character high: "10" gives 0x3130 and "1A" gives 0x3141. Keys therefore sort
  // like the code strings, so "19" (0x3139) comes before "1A".
  return static_cast<uint16_t>((static_cast<uint8_t>(c0) << 8) | static_cast<uint8_t>(c1));
}
}  // namespace

TKindList::TKindList() {
  // The seeds are not in key order; Add sorts them so that FindKind can binary-search.
  for (const TKindSeed& seed : KindSeeds) Add(KeyOf(seed.Code[0], seed.Code[1]), seed.Rec);
}

// Sorted insert; a key already listed is refused.
void TKindList::Add(uint16_t key, const TKindRec& rec) {
  int pos = 0;
  while (pos < count_ && keys_[pos] < key) ++pos;
  // Listed keys and a full table are refused silently, so a repeated seed would leave Count below
  // Capacity.
  if ((pos < count_ && keys_[pos] == key) || count_ >= Capacity) return;
  for (int i = count_; i > pos; --i) {
    keys_[i] = keys_[i - 1];
    recs_[i] = recs_[i - 1];
  }
  keys_[pos] = key;
  recs_[pos] = rec;
  ++count_;
}

const TKindRec* TKindList::FindKind(const char* code2) const {
  // A one-character code reads its terminating NUL as the second character, so it matches none of
  // the seeded two-character keys.
  if (code2 == nullptr || code2[0] == '\0') return nullptr;
  const uint16_t key = KeyOf(code2[0], code2[1]);
  int low = 0;
  int high = count_ - 1;
  // Binary search over the sorted keys; if no key matches exactly, the result is nullptr.
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (keys_[mid] == key) return &recs_[mid];
    if (keys_[mid] < key) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return nullptr;
}

int TKindList::Count() const { return count_; }

const TKindList& KindList() {
  // Built on the first call and shared afterwards; C++ initializes a function-local static only
  // once, even with concurrent callers.
  static const TKindList list;
  return list;
}

// ---- Identifiers ----

const char RepeaterLetters[33] = "abcdefghijklmnopqrstuvwxyz!@#$%^";

bool IsRepeaterLetter(char c) {
  // The search covers the 32 letters but not the terminating NUL, and the first test also rejects
  // NUL.
  return c != '\0' && std::memchr(RepeaterLetters, c, sizeof RepeaterLetters - 1) != nullptr;
}

std::string RepeaterLetter(uint8_t i) {
  // Indices 0 to 31 give that letter; anything else gives a single space.
  if (i < sizeof RepeaterLetters - 1) return std::string(1, RepeaterLetters[i]);
  return " ";
}

// Locator of a "RepeaterII" sensor: low 2 bits of byte 4, high 4 bits of byte 5.
uint8_t LocatorIndex(const uint8_t* bytes) {
  // For bytes[4] = 0x03 and bytes[5] = 0xF0, the result is (3 << 4) + 15 = 63, so values range
  // from 0 to 63.
  return static_cast<uint8_t>(((bytes[4] & 3) << 4) + (bytes[5] >> 4));
}

std::string SerNoText(int64_t serNo) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text(16, '0');
  // Works on the unsigned bits, so negative numbers print as two's complement: -1 gives sixteen
  // F's and 255 gives "00000000000000FF".
  uint64_t v = static_cast<uint64_t>(serNo);
  for (int i = 15; i >= 0; --i) {
    text[i] = digits[v & 15];
    v >>= 4;
  }
  return text;
}

std::string DisplayName(const TSensorRec& s) {
  // A name may fill all 33 bytes without a NUL, and then all 33 are used. An empty name falls back
  // to the serial-number text.
  const void* nul = std::memchr(s.Name, '\0', sizeof s.Name);
  const std::size_t len =
      nul != nullptr ? static_cast<const char*>(nul) - s.Name : sizeof s.Name;
  if (len == 0) return SerNoText(s.SerNo);
  return std::string(s.Name, len);
}
