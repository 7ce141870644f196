#pragma once
// INI file reader/writer: names matched without regard to case, keys in file order,
// the first '=' separates key and value, every write is in the file on return.
// Comments, blank lines, unknown sections and the file's line ends are kept.
//
// Every call reads the file whole, so hand edits show at once; a caller that reads
// several values in a row takes one Load() and reads them from that. A file that is
// refused (IniFileStatus::Refused) reads as empty and is never written over.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Error.h"
#include "toolkit/IniSnapshot.h"

namespace toolkit {

class IniFileError : public Error {
 public:
  using Error::Error;
  const char* ClassName() const override { return "EIniFileException"; }
};

// A write refused because the file there was not read: too large, not a file, unreadable.
class IniFileRefusedError : public IniFileError {
 public:
  IniFileRefusedError(const std::string& message, IniFileStatus status)
      : IniFileError(message), status_(std::move(status)) {}
  const IniFileStatus& Status() const { return status_; }

 private:
  IniFileStatus status_;
};

class IniFile {
 public:
  explicit IniFile(std::string fileName);
  const std::string& FileName() const { return fileName_; }

  // The file as it is now, read once; see IniSnapshot.
  [[nodiscard]] IniSnapshot Load() const { return IniSnapshot(fileName_); }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  // The section's key lines, in file order, as written ("key=value", or a bare line).
  std::vector<std::string> ReadSectionLines(const std::string& section) const;
  bool SectionExists(const std::string& section) const;

  // Raise IniFileError("Unable to write to <file>") when the file cannot be written,
  // IniFileRefusedError ("Unable to write to <file>: <why>; ...") when the file there
  // is refused, and IniFileError with the reason when the line could not be read back.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void EraseSection(const std::string& section);
  // The section's key lines replaced by keys, in order, with one write: nothing of the
  // old section is lost if that write fails. Added at the end when missing.
  void ReplaceSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys);

 private:
  std::string fileName_;
};

}  // namespace toolkit
