#pragma once
// The running program's own path, and the few path manipulations both programs need.
#include <string>

namespace toolkit {

constexpr char PathSeparator = '/';

// Path with one separator appended unless it ends with one already.
std::string WithTrailingSeparator(const std::string& path);
// Full path of the running program's file (from /proc/self/exe); "" when unknown.
std::string ProgramPath();
// Folder of the running program, without a trailing separator.
std::string ProgramDir();
// Path with its extension (from the last '.' of the file name) replaced by ext;
// a name without extension gets ext appended.
std::string ReplaceExtension(const std::string& path, const std::string& ext);

}  // namespace toolkit
