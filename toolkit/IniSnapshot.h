#pragma once
// One reading of a settings file: the file read whole once and checked, then any number
// of lookups in what was read. Holds the file's bytes and where its section headers are.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/IniText.h"

namespace toolkit {

// Larger files are refused unread: a settings file holds a few hundred bytes, and a log
// or a disk image dropped in its place must not take the machine's memory.
constexpr std::uintmax_t MaxIniFileSize = 1024 * 1024;

enum class IniFileState {
  Ok,
  Missing,         // reads give their defaults; the first write creates the file
  TooLarge,        // above MaxIniFileSize
  NotRegularFile,  // a directory, FIFO, device or socket in the file's place
  Unreadable,      // there, but cannot be read (permissions, a file in the path, I/O)
};

struct IniFileStatus {
  IniFileState State = IniFileState::Missing;
  std::uintmax_t Size = 0;           // bytes, as the file system tells them
  std::size_t SkippedLongLines = 0;  // lines above MaxIniLineLength, read as absent
  std::string Reason;                // why a refused file was not read: "a FIFO, not a file"

  // A refused file reads as empty and is never written over.
  [[nodiscard]] bool Refused() const { return State != IniFileState::Ok && State != IniFileState::Missing; }
};

class IniSnapshot {
 public:
  // Reads the file whole; never blocks on a FIFO or device and never raises: a file
  // that cannot be read reads as empty, and Status() tells why.
  explicit IniSnapshot(std::string fileName);

  const std::string& FileName() const { return fileName_; }
  const IniFileStatus& Status() const { return status_; }
  // What to tell the user about the file, once, in the programs' own words; "" when
  // the file was read whole or is missing.
  [[nodiscard]] std::string Problem() const;

  [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
  [[nodiscard]] int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  [[nodiscard]] bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // The section's key lines, in file order, as written ("key=value", or a bare line).
  [[nodiscard]] std::vector<std::string> ReadSectionLines(std::string_view section) const;
  [[nodiscard]] bool SectionExists(std::string_view section) const;

  // The bytes read: a byte order mark, if any, and the text after it.
  std::string_view ByteOrderMark() const;
  std::string_view Text() const;

 private:
  void Read();
  void IndexHeaders();
  std::optional<IniLine> FindSection(std::string_view section) const;
  std::string fileName_;
  std::string bytes_;
  IniFileStatus status_;
  std::vector<IniLine> headers_;  // every section header line, in file order
};

}  // namespace toolkit
