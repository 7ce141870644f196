/*
 * Finds the running program's file through the /proc/self/exe link and derives its folder, and
 * edits paths purely as strings with '/' as separator, never touching the file system.
 */
#include "toolkit/Paths.h"

#include <unistd.h>

namespace toolkit {

std::string WithTrailingSeparator(const std::string& path) {
  if (!path.empty() && path.back() == PathSeparator) return path;
  return path + PathSeparator;
}

std::string ProgramPath() {
  // The link target can be longer than any fixed buffer: grow until it fits.
  std::string buf(256, '\0');
  for (;;) {
    // readlink writes no terminating null and cuts silently at the buffer size, so only n < size
    // proves the whole target fit; the buffer grows 256, 512, 1024 and so on.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramDir() {
  const std::string path = ProgramPath();
  const std::size_t slash = path.rfind(PathSeparator);
  // "/usr/bin/tool" gives "/usr/bin"; a program at "/tool" gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  const std::size_t slash = path.rfind(PathSeparator);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot in a folder name is ignored: "/a.b/c" with ".ini" gives "/a.b/c.ini".
  if (dot == std::string::npos || dot < nameStart) return path + ext;
  return path.substr(0, dot) + ext;
}

}  // namespace toolkit
