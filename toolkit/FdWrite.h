#pragma once
// Plain descriptor writes shared by the settings file and the traffic log.
#include <string>

namespace toolkit {

// Writes all of data to fd, going on after partial writes and interrupted calls.
// False on the first error (errno tells which) or when nothing more is taken.
bool WriteAll(int fd, const std::string& data);

}  // namespace toolkit
