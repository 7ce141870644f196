#include "toolkit/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/FdWrite.h"
#include "toolkit/Text.h"

namespace toolkit {

// The file is read whole at every call and written whole at every write: settings
// files are small, and an object that caches nothing sees hand edits at once.
//
// Rules for odd files (a settings file is edited by hand):
// - a line "[name]" (blanks around allowed) opens a section; text after ']' is ignored;
// - lines starting with ';' or '#' are comments, blank lines are blank: both are
//   neither keys nor values and are kept as they stand;
// - a line with '=' is a key line, split at its first '='; key and value are trimmed;
// - a line without '=' inside a section is a bare line: it is listed by
//   ReadSectionLines but is no key, so reads never match it;
// - a section or key present twice: reads and writes take the first occurrence,
//   EraseSection removes every occurrence;
// - lines before the first section belong to no section and are only kept.

namespace {

constexpr const char* Blanks = " \t\r";
constexpr int TempNameAttempts = 100;
constexpr mode_t NewFileMode = 0666;  // narrowed by the umask, like any new file

struct TIniLine {
  std::string text;  // without its line end
  std::string end;   // "\r\n", "\n" or "" (last line without an end)
};

struct TIniText {
  std::string bom;  // a UTF-8 byte order mark before the first line, kept as it was
  std::vector<TIniLine> lines;
  std::string lineEnd = "\n";  // style for lines we add
};

constexpr const char* Utf8Bom = "\xEF\xBB\xBF";

bool SameName(const std::string& a, const std::string& b) {
  return CompareTextAscii(a, b) == 0;
}

// Section name of a header line; false when the line is no header.
bool SectionOf(const std::string& text, std::string& name) {
  const std::string t = Trim(text, Blanks);
  if (t.empty() || t[0] != '[') return false;
  const auto close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1), Blanks);
  return true;
}

bool IsKeyOrBare(const std::string& text) {
  const std::string t = Trim(text, Blanks);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  std::string name;
  return !SectionOf(t, name);
}

// Key and value of a key line; false for headers, comments, blanks and bare lines.
bool KeyOf(const std::string& text, std::string& key, std::string& value) {
  if (!IsKeyOrBare(text)) return false;
  const auto eq = text.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(text.substr(0, eq), Blanks);
  value = Trim(text.substr(eq + 1), Blanks);
  return true;
}

// Reads the whole file; false when it exists but cannot be read.
bool ReadWhole(const std::string& fileName, std::string& content, bool& exists) {
  content.clear();
  struct stat st {};
  exists = ::stat(fileName.c_str(), &st) == 0;
  if (!exists) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  content = buffer.str();
  return !in.bad();
}

TIniText Parse(const std::string& text) {
  TIniText ini;
  // Left on the first line, the mark would hide the section that line opens.
  if (text.rfind(Utf8Bom, 0) == 0) ini.bom = Utf8Bom;
  const std::string content = text.substr(ini.bom.size());
  const auto firstLf = content.find('\n');
  if (firstLf != std::string::npos && firstLf > 0 && content[firstLf - 1] == '\r')
    ini.lineEnd = "\r\n";
  std::size_t pos = 0;
  while (pos < content.size()) {
    const auto lf = content.find('\n', pos);
    if (lf == std::string::npos) {
      ini.lines.push_back({content.substr(pos), ""});
      break;
    }
    std::size_t textEnd = lf;
    std::string end = "\n";
    if (lf > pos && content[lf - 1] == '\r') {
      --textEnd;
      end = "\r\n";
    }
    ini.lines.push_back({content.substr(pos, textEnd - pos), end});
    pos = lf + 1;
  }
  return ini;
}

std::string Render(const TIniText& ini) {
  std::string out = ini.bom;
  for (const auto& line : ini.lines) out += line.text + line.end;
  return out;
}

constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

std::size_t FindSection(const TIniText& ini, const std::string& section, std::size_t from = 0) {
  std::string name;
  for (std::size_t i = from; i < ini.lines.size(); ++i)
    if (SectionOf(ini.lines[i].text, name) && SameName(name, section)) return i;
  return NotFound;
}

// Index of the next section header after the header at index, or the line count.
std::size_t SectionEnd(const TIniText& ini, std::size_t header) {
  std::string name;
  for (std::size_t i = header + 1; i < ini.lines.size(); ++i)
    if (SectionOf(ini.lines[i].text, name)) return i;
  return ini.lines.size();
}

// Where a new key line goes: after the section's last key or bare line.
std::size_t InsertPoint(const TIniText& ini, std::size_t header) {
  std::size_t at = header + 1;
  const std::size_t end = SectionEnd(ini, header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (IsKeyOrBare(ini.lines[i].text)) at = i + 1;
  return at;
}

void InsertLine(TIniText& ini, std::size_t at, const std::string& text) {
  if (at > 0 && ini.lines[at - 1].end.empty()) ini.lines[at - 1].end = ini.lineEnd;
  ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), {text, ini.lineEnd});
}

// Adds the section header at the end when missing; returns the header's index.
std::size_t EnsureSection(TIniText& ini, const std::string& section) {
  const std::size_t header = FindSection(ini, section);
  if (header != NotFound) return header;
  InsertLine(ini, ini.lines.size(), "[" + section + "]");
  return ini.lines.size() - 1;
}

// Removes every occurrence of the section: its header and lines up to its last
// key or bare line. Comments and blanks after that belong to what follows.
void RemoveSection(TIniText& ini, const std::string& section) {
  for (std::size_t header = FindSection(ini, section); header != NotFound;
       header = FindSection(ini, section, header)) {
    const std::size_t end = InsertPoint(ini, header);
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header),
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

// A symbolic link stays a link: the file it names is replaced.
std::string ResolveTarget(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  char resolved[PATH_MAX];
  if (::realpath(fileName.c_str(), resolved) == nullptr) return fileName;
  return resolved;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a new file beside target; returns its descriptor or -1.
int CreateTemp(const std::string& target, std::string& tempName) {
  for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
    tempName = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes content into a temporary file in the same folder and renames it over the
// original, so that a crash or a full disk leaves the old file or the new one,
// never a part. The original's permissions (and owner, where allowed) are kept.
bool ReplaceFile(const std::string& fileName, const std::string& content) {
  const std::string target = ResolveTarget(fileName);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  // A file without any write permission is read-only, even for the superuser.
  if (existed && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) return false;

  std::string tempName;
  const int fd = CreateTemp(target, tempName);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content);
  if (ok && existed) {
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok && ::fchown(fd, old.st_uid, old.st_gid) != 0) { /* only the superuser may; fine */ }
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempName.c_str());
    return false;
  }
  SyncDirectory(DirectoryOf(target));
  return true;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

// A file that cannot be read reads as empty: a settings file never stops a program.
static TIniText LoadForRead(const std::string& fileName) {
  std::string content;
  bool exists = false;
  if (!ReadWhole(fileName, content, exists)) return {};
  return Parse(content);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  const TIniText ini = LoadForRead(fileName_);
  const std::size_t header = FindSection(ini, section);
  if (header == NotFound) return def;
  const std::size_t end = SectionEnd(ini, header);
  std::string k, v;
  for (std::size_t i = header + 1; i < end; ++i)
    if (KeyOf(ini.lines[i].text, k, v) && SameName(k, key)) return v;
  return def;
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t def) const {
  int32_t value = 0;
  if (TryStrToInt(ReadString(section, key, ""), value)) return value;
  return def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSectionLines(const std::string& section) const {
  std::vector<std::string> result;
  const TIniText ini = LoadForRead(fileName_);
  const std::size_t header = FindSection(ini, section);
  if (header == NotFound) return result;
  const std::size_t end = SectionEnd(ini, header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (IsKeyOrBare(ini.lines[i].text)) result.push_back(Trim(ini.lines[i].text, Blanks));
  return result;
}

bool IniFile::SectionExists(const std::string& section) const {
  return FindSection(LoadForRead(fileName_), section) != NotFound;
}

// Raises the settings reader's error for this file.
[[noreturn]] static void RaiseUnableToWrite(const std::string& fileName) {
  throw IniFileError("Unable to write to " + fileName);
}

// Loads the file for a change; a file that exists but cannot be read is never
// overwritten, or its other settings would be lost.
static TIniText LoadForWrite(const std::string& fileName) {
  std::string content;
  bool exists = false;
  if (!ReadWhole(fileName, content, exists)) RaiseUnableToWrite(fileName);
  return Parse(content);
}

static void Save(const std::string& fileName, const TIniText& ini) {
  if (!ReplaceFile(fileName, Render(ini))) RaiseUnableToWrite(fileName);
}

static void CheckWritable(const std::string& fileName, const std::string& section,
                          const std::string& key, const std::string& value) {
  // A line break, or an '=' or '[' in a key, would turn into other lines or keys.
  const std::string k = Trim(key, Blanks);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || k.empty() ||
      k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';' || k[0] == '#' ||
      section.find(']') != std::string::npos)
    throw IniFileError("Unable to write to " + fileName +
                            ": the section, key or value cannot be stored in an INI line");
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  CheckWritable(fileName_, section, key, value);
  TIniText ini = LoadForWrite(fileName_);
  const std::size_t header = EnsureSection(ini, section);
  const std::size_t end = SectionEnd(ini, header);
  std::string k, v;
  for (std::size_t i = header + 1; i < end; ++i) {
    if (KeyOf(ini.lines[i].text, k, v) && SameName(k, key)) {
      ini.lines[i].text = k + "=" + value;  // keeps the file's spelling of the key
      Save(fileName_, ini);
      return;
    }
  }
  InsertLine(ini, InsertPoint(ini, header), Trim(key, Blanks) + "=" + value);
  Save(fileName_, ini);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::EraseSection(const std::string& section) {
  TIniText ini = LoadForWrite(fileName_);
  RemoveSection(ini, section);
  Save(fileName_, ini);
}

void IniFile::ReplaceSection(const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& keys) {
  for (const auto& [key, value] : keys) CheckWritable(fileName_, section, key, value);
  TIniText ini = LoadForWrite(fileName_);
  std::size_t header = FindSection(ini, section);
  if (header == NotFound) {
    header = EnsureSection(ini, section);
  } else {
    // Keep the first header where it stands, drop its key lines and every later copy.
    const std::size_t end = InsertPoint(ini, header);
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header + 1),
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
    TIniText rest;
    rest.lines.assign(ini.lines.begin() + static_cast<std::ptrdiff_t>(header + 1), ini.lines.end());
    RemoveSection(rest, section);
    ini.lines.resize(header + 1);
    ini.lines.insert(ini.lines.end(), rest.lines.begin(), rest.lines.end());
  }
  std::size_t at = header + 1;
  for (const auto& [key, value] : keys) InsertLine(ini, at++, Trim(key, Blanks) + "=" + value);
  Save(fileName_, ini);
}

}  // namespace toolkit
