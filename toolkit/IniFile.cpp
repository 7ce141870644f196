#include "toolkit/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/FdWrite.h"
#include "toolkit/IniText.h"
#include "toolkit/Text.h"

namespace toolkit {

// Every read goes through a fresh IniSnapshot and every write reads the file again and
// replaces it whole: settings files are small, and an object that caches nothing sees
// hand edits at once. The format's rules for odd files are in IniText.h.

namespace {

constexpr std::string_view Blanks = " \t\r";
constexpr int TempNameAttempts = 100;
constexpr mode_t NewFileMode = 0666;  // narrowed by the umask, like any new file

// Changes to the text read, as splices applied in one pass: a change costs the file's
// size once more and nothing per line. Splices are added in text order.
class TextEdit {
 public:
  explicit TextEdit(std::string_view text) : text_(text), lineEnd_(IniLineEndStyle(text)) {}

  // The lines between two line starts replaced by lines, each ended in the file's style.
  void ReplaceLines(std::size_t from, std::size_t to, const std::vector<std::string>& lines) {
    std::string added;
    // A last line without an end gets one before anything follows it.
    if (!lines.empty() && from == text_.size() && !text_.empty() && text_.back() != '\n') added = lineEnd_;
    for (const std::string& line : lines) {
      added += line;
      added += lineEnd_;
    }
    splices_.push_back({.From = from, .To = to, .Text = std::move(added)});
  }

  void ReplaceText(std::size_t from, std::size_t to, std::string text) {
    splices_.push_back({.From = from, .To = to, .Text = std::move(text)});
  }

  [[nodiscard]] std::string Render(std::string_view head) const {
    std::size_t size = head.size() + text_.size();
    for (const Splice& s : splices_) size += s.Text.size() - (s.To - s.From);
    std::string out;
    out.reserve(size);
    out += head;
    std::size_t pos = 0;
    for (const Splice& s : splices_) {
      out += text_.substr(pos, s.From - pos);
      out += s.Text;
      pos = s.To;
    }
    out += text_.substr(pos);
    return out;
  }

 private:
  struct Splice {
    std::size_t From;
    std::size_t To;
    std::string Text;
  };
  std::string_view text_;
  std::string_view lineEnd_;
  std::vector<Splice> splices_;
};

// Removes every occurrence of the section from from on: its header and its lines up to
// IniKeysEnd.
void RemoveSection(std::string_view text, std::string_view section, std::size_t from, TextEdit& edit) {
  for (auto header = FindIniSection(text, section, from); header;) {
    const std::size_t keysEnd = IniKeysEnd(text, *header);
    edit.ReplaceLines(header->Begin, keysEnd, {});
    header = FindIniSection(text, section, keysEnd);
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
    if (ok && ::fchown(fd, old.st_uid, old.st_gid) != 0) { /* only the superuser may; fine */
    }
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

[[noreturn]] void RaiseUnableToWrite(const std::string& fileName) {
  throw IniFileError("Unable to write to " + fileName);
}

// Loads the file for a change; a file that is there but was not read is never
// overwritten, or its other settings would be lost.
IniSnapshot LoadForWrite(const std::string& fileName) {
  IniSnapshot ini(fileName);
  const IniFileStatus& status = ini.Status();
  if (status.Refused())
    throw IniFileRefusedError("Unable to write to " + fileName + ": " + status.Reason + "; the file is left as it is",
                              status);
  return ini;
}

void Save(const std::string& fileName, const IniSnapshot& ini, const TextEdit& edit) {
  const std::string content = edit.Render(ini.ByteOrderMark());
  // The next read would refuse the file and lose every setting in it.
  if (content.size() > MaxIniFileSize)
    throw IniFileError("Unable to write to " + fileName + ": it would hold " + std::to_string(content.size()) +
                       " bytes, more than the " + std::to_string(MaxIniFileSize) + " a settings file may hold");
  if (!ReplaceFile(fileName, content)) RaiseUnableToWrite(fileName);
}

void CheckWritable(const std::string& fileName, const std::string& section, const std::string& key,
                   const std::string& value) {
  // A line break, or an '=' or '[' in a key, would turn into other lines or keys; a
  // line longer than a read takes would be lost.
  const std::string k = Trim(key, Blanks);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || k.empty() ||
      k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';' || k[0] == '#' ||
      section.find(']') != std::string::npos || k.size() + 1 + value.size() > MaxIniLineLength ||
      section.size() + 2 > MaxIniLineLength)
    throw IniFileError("Unable to write to " + fileName +
                       ": the section, key or value cannot be stored in an INI line");
}

std::string KeyLine(const std::string& key, const std::string& value) { return Trim(key, Blanks) + "=" + value; }

std::string HeaderLine(const std::string& section) { return "[" + section + "]"; }

}  // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  return Load().ReadString(section, key, def);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  return Load().ReadInteger(section, key, def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return Load().ReadBool(section, key, def);
}

std::vector<std::string> IniFile::ReadSectionLines(const std::string& section) const {
  return Load().ReadSectionLines(section);
}

bool IniFile::SectionExists(const std::string& section) const { return Load().SectionExists(section); }

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  CheckWritable(fileName_, section, key, value);
  const IniSnapshot ini = LoadForWrite(fileName_);
  const std::string_view text = ini.Text();
  TextEdit edit(text);
  const auto header = FindIniSection(text, section);
  if (!header) {
    edit.ReplaceLines(text.size(), text.size(), {HeaderLine(section), KeyLine(key, value)});
  } else if (const auto keyLine = FindIniKey(text, *header, key)) {
    // keeps the file's spelling of the key
    edit.ReplaceText(keyLine->Line.Begin, keyLine->Line.TextEnd, std::string(keyLine->Info.Name) + "=" + value);
  } else {
    const std::size_t keysEnd = IniKeysEnd(text, *header);
    edit.ReplaceLines(keysEnd, keysEnd, {KeyLine(key, value)});
  }
  Save(fileName_, ini, edit);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::EraseSection(const std::string& section) {
  const IniSnapshot ini = LoadForWrite(fileName_);
  TextEdit edit(ini.Text());
  RemoveSection(ini.Text(), section, 0, edit);
  Save(fileName_, ini, edit);
}

void IniFile::ReplaceSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys) {
  for (const auto& [key, value] : keys) CheckWritable(fileName_, section, key, value);
  const IniSnapshot ini = LoadForWrite(fileName_);
  const std::string_view text = ini.Text();
  TextEdit edit(text);
  std::vector<std::string> lines;
  for (const auto& [key, value] : keys) lines.push_back(KeyLine(key, value));
  if (const auto header = FindIniSection(text, section)) {
    // Keep the first header where it stands, replace its key lines, drop every later copy.
    const std::size_t keysEnd = IniKeysEnd(text, *header);
    edit.ReplaceLines(header->End, keysEnd, lines);
    RemoveSection(text, section, keysEnd, edit);
  } else {
    lines.insert(lines.begin(), HeaderLine(section));
    edit.ReplaceLines(text.size(), text.size(), lines);
  }
  Save(fileName_, ini, edit);
}

}  // namespace toolkit
