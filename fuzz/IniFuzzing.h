#pragma once
// Shared by the settings-file targets: a scratch folder in memory (tmpfs when there is
// one: every write of a settings file syncs it), whole-file reads and writes, and an
// independent view of what a settings file says.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/IniText.h"
#include "toolkit/Text.h"

namespace ini_fuzzing {

[[noreturn]] inline void Fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", target, what.c_str());
  std::abort();
}

// A folder made once per process, in /dev/shm when it takes one, removed when the run
// ends normally (a crash leaves it, beside the reproducer).
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* const bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* base : bases) {
      if (base == nullptr) continue;
      std::string pattern = std::string(base) + "/snt-fuzz-XXXXXX";
      if (::mkdtemp(pattern.data()) != nullptr) return pattern;
    }
    Fail("fuzz", "no folder for scratch files");
  }();
  static const bool removedAtExit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(folder, ignored);
           }) == 0;
  }();
  (void)removedAtExit;
  return folder;
}

inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("fuzz", "cannot write " + path);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("fuzz", "cannot write " + path);
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

inline std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

// What each section and key of a settings text reads as, worked out in one pass from the
// format's rules rather than by the reader's lookups: a key is read from the first
// section of its name only, and there from its first line. Names fold a..z.
using IniView = std::map<std::pair<std::string, std::string>, std::string>;

inline IniView ViewOf(std::string_view bytes) {
  const std::string_view text = bytes.substr(toolkit::IniByteOrderMarkSize(bytes));
  IniView view;
  std::map<std::string, bool> sections;
  std::string section;
  bool firstOfItsName = false;
  toolkit::IniLines lines(text);
  for (toolkit::IniLine line; lines.Next(line);) {
    const toolkit::IniLineInfo info = toolkit::ClassifyIniLine(toolkit::IniLineText(text, line));
    if (info.Kind == toolkit::IniLineKind::Header) {
      section = toolkit::UpperAscii(std::string(info.Name));
      firstOfItsName = sections.emplace(section, true).second;
    } else if (info.Kind == toolkit::IniLineKind::Key && firstOfItsName) {
      view.emplace(std::make_pair(section, toolkit::UpperAscii(std::string(info.Name))), std::string(info.Value));
    }
  }
  return view;
}

inline std::pair<std::string, std::string> ViewKey(const std::string& section, const std::string& key) {
  return {toolkit::UpperAscii(std::string(toolkit::TrimIniBlanks(section))),
          toolkit::UpperAscii(std::string(toolkit::TrimIniBlanks(key)))};
}

}  // namespace ini_fuzzing
