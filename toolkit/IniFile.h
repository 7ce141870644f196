#pragma once
// INI file reader/writer: names matched without regard to case, keys in file order,
// the first '=' separates key and value, every write is in the file on return.
// Comments, blank lines, unknown sections and the file's line ends are kept.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Error.h"

namespace toolkit {

class IniFileError : public Error {
 public:
  using Error::Error;
  const char* ClassName() const override { return "EIniFileException"; }
};

class IniFile {
 public:
  explicit IniFile(std::string fileName);
  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  // The section's key lines, in file order, as written ("key=value", or a bare line).
  std::vector<std::string> ReadSectionLines(const std::string& section) const;
  bool SectionExists(const std::string& section) const;

  // Raise IniFileError("Unable to write to <file>") when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void EraseSection(const std::string& section);
  // The section's key lines replaced by keys, in order, with one write: nothing of the
  // old section is lost if that write fails. Added at the end when missing.
  void ReplaceSection(const std::string& section,
                      const std::vector<std::pair<std::string, std::string>>& keys);

 private:
  std::string fileName_;
};

}  // namespace toolkit
