#include "toolkit/IniSnapshot.h"

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "toolkit/IniText.h"
#include "toolkit/Text.h"

namespace toolkit {

namespace {

// Closes a descriptor when the scope ends.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

std::string KindReason(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

// The status of what stat found when it cannot be read as a settings file, else none.
std::optional<IniFileStatus> Refusal(const struct stat& st) {
  if (!S_ISREG(st.st_mode))
    return IniFileStatus{.State = IniFileState::NotRegularFile, .Reason = KindReason(st.st_mode)};
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size <= MaxIniFileSize) return std::nullopt;
  return IniFileStatus{.State = IniFileState::TooLarge,
                       .Size = size,
                       .Reason = std::to_string(size) + " bytes, more than the " + std::to_string(MaxIniFileSize) +
                                 " a settings file may hold"};
}

IniFileStatus Failure(int error) {
  if (error == ENOENT) return {.State = IniFileState::Missing, .Reason = {}};
  return {.State = IniFileState::Unreadable, .Reason = std::system_category().message(error)};
}

// Reads up to size bytes; fewer when the file was cut meanwhile. errno on failure.
bool ReadUpTo(int fd, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

}  // namespace

IniSnapshot::IniSnapshot(std::string fileName) : fileName_(std::move(fileName)) { Read(); }

// stat before open: opening a FIFO could wait for a writer, and opening a device can
// act on it (a serial port raises its lines). The opened file is checked once more, in
// case something else took the name in between; O_NONBLOCK keeps that open from waiting.
void IniSnapshot::Read() {
  struct stat st {};
  if (::stat(fileName_.c_str(), &st) != 0) {
    status_ = Failure(errno);
    return;
  }
  if (auto refused = Refusal(st)) {
    status_ = std::move(*refused);
    return;
  }
  const OpenFile file(::open(fileName_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Fd() < 0 || ::fstat(file.Fd(), &st) != 0) {
    status_ = Failure(errno);
    return;
  }
  if (auto refused = Refusal(st)) {
    status_ = std::move(*refused);
    return;
  }
  if (!ReadUpTo(file.Fd(), static_cast<std::size_t>(st.st_size), bytes_)) {
    status_ = Failure(errno);
    bytes_.clear();
    return;
  }
  status_ = {.State = IniFileState::Ok,
             .Size = static_cast<std::uintmax_t>(st.st_size),
             .SkippedLongLines = CountOverlongIniLines(Text()),
             .Reason = {}};
  IndexHeaders();
}

// One pass over the lines: every lookup then starts at its section instead of reading the
// file from the top (settings are read key by key, and a file may hold many thousands).
void IniSnapshot::IndexHeaders() {
  const std::string_view text = Text();
  IniLines lines(text);
  for (IniLine line; lines.Next(line);)
    if (ClassifyIniLine(IniLineText(text, line)).Kind == IniLineKind::Header) headers_.push_back(line);
}

// The first header of the name, as a scan from the top would find it.
std::optional<IniLine> IniSnapshot::FindSection(std::string_view section) const {
  const std::string_view text = Text();
  section = TrimIniBlanks(section);
  for (const IniLine& header : headers_)
    if (SameIniName(ClassifyIniLine(IniLineText(text, header)).Name, section)) return header;
  return std::nullopt;
}

std::string IniSnapshot::Problem() const {
  if (status_.Refused())
    return "Unable to read " + fileName_ + ": " + status_.Reason +
           ". Default settings are used and the file is left as it is; move it away or put "
           "a settings file in its place.";
  const std::size_t skipped = status_.SkippedLongLines;
  if (skipped == 0) return "";
  return "Unable to read " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") + " of " + fileName_ +
         ": longer than " + std::to_string(MaxIniLineLength) + " bytes. Skipped, and left in the file as they are.";
}

std::string_view IniSnapshot::ByteOrderMark() const {
  return std::string_view(bytes_).substr(0, IniByteOrderMarkSize(bytes_));
}

std::string_view IniSnapshot::Text() const { return std::string_view(bytes_).substr(IniByteOrderMarkSize(bytes_)); }

std::string IniSnapshot::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
  const std::string_view text = Text();
  const auto header = FindSection(section);
  if (!header) return def;
  const auto keyLine = FindIniKey(text, *header, key);
  return keyLine ? std::string(keyLine->Info.Value) : def;
}

int32_t IniSnapshot::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  int32_t value = 0;
  if (TryStrToInt(ReadString(section, key, ""), value)) return value;
  return def;
}

bool IniSnapshot::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Two passes, counting first: the list is allocated once, at its size.
std::vector<std::string> IniSnapshot::ReadSectionLines(std::string_view section) const {
  std::vector<std::string> result;
  const std::string_view text = Text();
  const auto header = FindSection(section);
  if (!header) return result;
  const auto forEachLine = [&](auto&& take) {
    IniLines lines(text, header->End);
    for (IniLine line; lines.Next(line);) {
      const std::string_view lineText = IniLineText(text, line);
      const IniLineKind kind = ClassifyIniLine(lineText).Kind;
      if (kind == IniLineKind::Header) return;
      if (kind == IniLineKind::Key || kind == IniLineKind::Bare) take(lineText);
    }
  };
  std::size_t count = 0;
  forEachLine([&count](std::string_view) { ++count; });
  result.reserve(count);
  forEachLine([&result](std::string_view lineText) { result.emplace_back(TrimIniBlanks(lineText)); });
  return result;
}

bool IniSnapshot::SectionExists(std::string_view section) const { return FindSection(section).has_value(); }

}  // namespace toolkit
