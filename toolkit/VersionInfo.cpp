#include "toolkit/VersionInfo.h"

#include "toolkit/ElfSection.h"
#include "toolkit/Paths.h"
#include "toolkit/Text.h"

namespace toolkit {

const VersionItem VersionItems[VersionItemCount] = {
    {"CompanyName", "Company Name"},
    {"FileDescription", "Description"},
    {"FileVersion", "File Version"},
    {"InternalName", "Internal Name"},
    {"LegalCopyright", "Copyright"},
    {"LegalTradeMarks", "TradeMarks"},
    {"OriginalFilename", "Original File Name"},
    {"ProductName", "Product Name"},
    {"ProductVersion", "Product Version"},
    {"Comments", "Comments"},
    {"Author", "Author"},
};

namespace {

constexpr char VersionMarker[] = "SNTVER";            // followed by its NUL
constexpr std::size_t MaxVersionSection = 64 * 1024;  // far above any real set of strings

// Value of key in a run of key NUL value NUL pairs following the marker; the run ends
// at an empty key, at the end of the section, or at a string left without its NUL.
std::string FindVersionValue(const std::string& section, const std::string& key) {
  const std::size_t marker = section.find(std::string(VersionMarker, sizeof VersionMarker));
  if (marker == std::string::npos) return {};
  std::size_t at = marker + sizeof VersionMarker;
  while (at < section.size()) {
    const std::size_t keyEnd = section.find('\0', at);
    if (keyEnd == std::string::npos || keyEnd == at) return {};
    const std::size_t valueEnd = section.find('\0', keyEnd + 1);
    if (valueEnd == std::string::npos) return {};
    if (section.compare(at, keyEnd - at, key) == 0) {
      return section.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    }
    at = valueEnd + 1;
  }
  return {};
}

}  // namespace

std::string GetVersionItem(int item, const std::string& fileName) {
  if (item < 0 || item >= VersionItemCount) return {};
  std::string file = Trim(fileName);
  if (file.empty()) file = ProgramPath();
  if (file.empty()) return {};
  std::string section;
  if (!ReadElfSection(file, SNT_VERSION_SECTION, MaxVersionSection, section)) return {};
  return FindVersionValue(section, VersionItems[item].Key);
}

}  // namespace toolkit
