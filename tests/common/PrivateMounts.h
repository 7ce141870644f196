#pragma once
// A private mount namespace for the test process: the small tmpfs and the read-only
// folders made here are seen by this process and the programs it starts, never by the
// rest of the machine, and they go when the process ends. Needs root (CAP_SYS_ADMIN);
// Enter() says why not where it cannot be made.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

namespace privatemounts {

// "" once this process has a private mount namespace, else why it has none.
inline std::string Enter() {
  static const std::string why = [] {
    if (::geteuid() != 0) return std::string("needs root to make a private mount namespace (unshare -m)");
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
    // Mounts made from now on must not propagate back to the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("cannot make the mounts private: ") + std::strerror(errno);
    return std::string();
  }();
  return why;
}

// A tmpfs of the given size on dir (which must exist); "" or why not.
inline std::string MountTmpfs(const std::string& dir, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return "cannot mount a tmpfs on " + dir + ": " + std::strerror(errno);
  return {};
}

// Makes dir read-only for everyone, root included: a bind mount of itself, remounted
// read-only. "" or why not.
inline std::string MakeReadOnly(const std::string& dir) {
  if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return "cannot make " + dir + " read-only: " + std::strerror(errno);
  return {};
}

inline void Unmount(const std::string& dir) { ::umount2(dir.c_str(), MNT_DETACH); }

// Fills the file system of dir with a file of its own until no byte more goes in;
// the file's path. Removing it frees the room again.
inline std::string Fill(const std::string& dir) {
  const std::string path = dir + "/filler";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return path;
  const std::vector<char> block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {  // the last bytes of a partly used page
  }
  ::close(fd);
  return path;
}

}  // namespace privatemounts
