#pragma once
// Paths, choices, ranges, NUL-cut strings, integer parsing and version strings
// shared by both programs.
#include <cstdint>
#include <stdexcept>
#include <string>

// Base of every error this code raises; ClassName() feeds the error logs.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* ClassName() const { return "Exception"; }
};

constexpr char PathDelim = '/';

// Path with one path separator appended unless it ends with one already.
std::string AddBackslash(const std::string& path);
// Folder of the running program (from /proc/self/exe).
std::string ProgramDir(bool withBackslash);
// Full path of the running program's file.
std::string ProgramPath();
// Path with its extension (from the last '.' of the file name) replaced by ext;
// a name without extension gets ext appended.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

std::string ChooseStr(bool condition, const std::string& a, const std::string& b);
int ChooseInt(bool condition, int a, int b);
bool IsBetween(int value, int low, int high, bool inclusive);
void TrimAtNul(std::string& s);
// Text of a fixed-width field: up to the first NUL or the width.
std::string FieldText(const char* field, std::size_t width);
// Stores text into a fixed-width field: at most width bytes, NUL-terminated when shorter.
void SetField(char* field, std::size_t width, const std::string& text);

// Signed 32-bit decimal, optional leading blanks and sign, nothing after the digits.
bool TryStrToInt(const std::string& text, int32_t& value);
int32_t StrToIntDef(const std::string& text, int32_t def);
// Letters a..z folded to upper case, every other byte unchanged.
std::string UpperAscii(std::string s);
// Case-insensitive for a..z only, other bytes by code: <0, 0, >0.
int CompareTextAscii(const std::string& a, const std::string& b);

constexpr int VersionItemCount = 11;
struct TVersionItemMap {
  const char* Key;
  const char* Caption;
};
extern const TVersionItemMap VersionItems[VersionItemCount];

// Value of version item 0..10 compiled into a program file (empty name: this program),
// or "" when the file has none.
std::string GetVersionItem(int item, const std::string& fileName = "");
