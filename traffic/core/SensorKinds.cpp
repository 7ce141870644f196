/*
 * Holds the kind-name table, a type-code list and helpers that turn repeater indexes and serial
 * numbers into text. KindList's constructor inserts the seeds into parallel sorted key and record
 * arrays. It then fills byByte_ from each sorted key, so a packet byte leads straight to its
 * record. FindKind instead binary-searches the two-character key. Kinds() builds the one list on
 * its first call.
 */
#include "traffic/core/SensorKinds.h"

#include <array>
#include <cstring>

namespace traffic {

const char* const KindNames[KindCount] = {
    "Unknown",  "2CntRange",  "DualCounter", "AngTemp",     "Discrete",    "AlarmTemp",  "FireExt",
    "Rotation", "Analog",     "Analog16",    "Temperature", "Humidity",    "PIR",        "Light",
    "Marker",   "Thermistor", "TempStatus",  "CountTemp",   "FastCntTemp", "DirCount",   "CorrAnalog",
    "ProxIr",   "Tc900",      "RepeaterII",  "Humidity2",   "DualAnalog",  "CountAnalog"};

// A kind of 27 or more gives "" instead of reading past the table.
const char* KindName(uint8_t kind) { return kind < KindCount ? KindNames[kind] : ""; }

namespace {
struct KindSeed {
  const char* Code;
  KindRecord Rec;
};

// Type codes in the order they are added; the list keeps them sorted.
constexpr KindSeed KindSeeds[] = {
    {"10", {2, 0, 1}},  {"11", {2, 0, 0}},  {"08", {1, 0, 1}},  {"09", {1, 0, 0}},  {"19", {3, 0, 1}},
    {"1A", {3, 0, 0}},  {"1F", {4, 1, 1}},  {"20", {4, 1, 0}},  {"22", {5, 0, 1}},  {"23", {5, 0, 0}},
    {"24", {6, 0, 1}},  {"25", {6, 0, 0}},  {"26", {7, 0, 0}},  {"40", {8, 1, 1}},  {"41", {8, 1, 0}},
    {"42", {9, 1, 1}},  {"43", {9, 1, 0}},  {"53", {10, 1, 1}}, {"54", {10, 1, 0}}, {"47", {11, 1, 1}},
    {"48", {11, 1, 0}}, {"49", {12, 1, 0}}, {"4B", {13, 1, 1}}, {"4C", {13, 1, 0}}, {"4D", {14, 1, 0}},
    {"51", {24, 0, 1}}, {"52", {24, 0, 0}}, {"56", {15, 1, 1}}, {"57", {15, 1, 0}}, {"58", {16, 0, 1}},
    {"59", {16, 0, 0}}, {"60", {17, 0, 1}}, {"61", {17, 0, 0}}, {"62", {18, 0, 1}}, {"63", {18, 0, 0}},
    {"64", {19, 0, 1}}, {"65", {19, 0, 0}}, {"66", {20, 0, 1}}, {"67", {20, 0, 0}}, {"73", {26, 0, 1}},
    {"74", {26, 0, 0}}, {"75", {25, 0, 1}}, {"76", {25, 0, 0}}, {"77", {21, 0, 0}}, {"79", {22, 0, 0}},
    {"7C", {23, 0, 1}}, {"7D", {23, 0, 0}},
};
// Compilation fails unless the seed count equals Capacity, so a code added to the seeds needs
// Capacity raised with it.
static_assert(sizeof KindSeeds / sizeof KindSeeds[0] == KindList::Capacity);

// The first character goes in the high byte. Keys therefore sort like the two-character strings:
// "1F" is 0x3146.
uint16_t KeyOf(char c0, char c1) {
  return static_cast<uint16_t>((static_cast<uint8_t>(c0) << 8) | static_cast<uint8_t>(c1));
}

// Handles only digits and upper-case A–F, as in every seed code: 'B' gives 11.
int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }
}  // namespace

KindList::KindList() {
  for (const KindSeed& seed : KindSeeds) Add(KeyOf(seed.Code[0], seed.Code[1]), seed.Rec);
  for (int i = 0; i < count_; ++i) {
    // Example: the key of "4B" gives 4 × 16 + 11 = 75.
    const int code = HexDigit(static_cast<char>(keys_[i] >> 8)) * 16 + HexDigit(static_cast<char>(keys_[i] & 0xFF));
    // The position is stored plus one, so 0 can mean "not listed".
    byByte_[code] = static_cast<uint8_t>(i + 1);
  }
}

// Sorted insert; a key already listed is refused.
void KindList::Add(uint16_t key, const KindRecord& rec) {
  int pos = 0;
  while (pos < count_ && keys_[pos] < key) ++pos;
  // A duplicate key, or one beyond Capacity, is dropped without any sign.
  if ((pos < count_ && keys_[pos] == key) || count_ >= Capacity) return;
  // Moves keys and records together so that the two arrays stay parallel.
  for (int i = count_; i > pos; --i) {
    keys_[i] = keys_[i - 1];
    recs_[i] = recs_[i - 1];
  }
  keys_[pos] = key;
  recs_[pos] = rec;
  ++count_;
}

const KindRecord* KindList::FindKind(const char* code2) const {
  if (code2 == nullptr || code2[0] == '\0') return nullptr;
  // A one-character code reads its NUL as the second character, and no listed key ends in 0, so it
  // is not found.
  const uint16_t key = KeyOf(code2[0], code2[1]);
  int low = 0;
  int high = count_ - 1;
  // Binary search works because Add keeps keys_ in ascending order.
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

int KindList::Count() const { return count_; }

const KindList& Kinds() {
  // Built on the first call only; later calls return the same object.
  static const KindList list;
  return list;
}

// ---- Identifiers ----

constexpr char RepeaterLetters[33] = "abcdefghijklmnopqrstuvwxyz!@#$%^";

namespace {
constexpr std::array<bool, 256> LetterTable() {
  std::array<bool, 256> t{};
  // Marks each of the 32 letters, so any other byte, including NUL, is not a repeater letter.
  for (int i = 0; i < 32; ++i) t[static_cast<uint8_t>(RepeaterLetters[i])] = true;
  return t;
}
constexpr std::array<bool, 256> IsLetter = LetterTable();
}  // namespace

bool IsRepeaterLetter(char c) { return IsLetter[static_cast<uint8_t>(c)]; }

std::string RepeaterLetter(uint8_t i) {
  // Indexes 0 to 31 give their letter; 32 and above give a single space.
  if (i < sizeof RepeaterLetters - 1) return std::string(1, RepeaterLetters[i]);
  return " ";
}

// Locator of a "RepeaterII" sensor: low 2 bits of byte 4, high 4 bits of byte 5.
uint8_t LocatorIndex(const uint8_t* bytes) { return static_cast<uint8_t>(((bytes[4] & 3) << 4) + (bytes[5] >> 4)); }

std::string SerialNumberText(int64_t serialNumber) {
  std::string text;
  AppendSerialNumberText(text, serialNumber);
  return text;
}

// Always writes 16 digits, most significant first, with leading zeros: 255 gives 00000000000000FF.
// A negative value shows its two's-complement bits, so -1 gives sixteen F's.
void AppendSerialNumberText(std::string& out, int64_t serialNumber) {
  static const char digits[] = "0123456789ABCDEF";
  char text[16];
  uint64_t v = static_cast<uint64_t>(serialNumber);
  for (int i = 15; i >= 0; --i) {
    text[i] = digits[v & 15];
    v >>= 4;
  }
  out.append(text, sizeof text);
}

std::string DisplayName(const SensorRecord& s) {
  // Name may fill the whole array with no NUL, so the length is capped at the array's size.
  const void* nul = std::memchr(s.Name, '\0', sizeof s.Name);
  const std::size_t len = nul != nullptr ? static_cast<const char*>(nul) - s.Name : sizeof s.Name;
  // An empty name falls back to the serial-number text.
  if (len == 0) return SerialNumberText(s.SerialNumber);
  return std::string(s.Name, len);
}

}  // namespace traffic
