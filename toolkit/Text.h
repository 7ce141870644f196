#pragma once
// Byte-string helpers shared by both programs: integer parsing, ASCII case, trimming and
// fixed-width record fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

// Signed 32-bit decimal, optional leading blanks and sign, nothing after the digits.
bool TryStrToInt(std::string_view text, int32_t& value);
int32_t StrToIntDef(const std::string& text, int32_t def);
// Letters a..z folded to upper case, every other byte unchanged.
std::string UpperAscii(std::string s);
// Case-insensitive for a..z only, other bytes by code: <0, 0, >0.
int CompareTextAscii(std::string_view a, std::string_view b);
// text without the leading and trailing bytes that are in blanks.
std::string Trim(const std::string& text, std::string_view blanks = " \t");
// Cuts s at its first NUL.
void TrimAtNul(std::string& s);

// Text of a fixed-width field: up to the first NUL or the width.
std::string FieldText(const char* field, std::size_t width);
// Stores text into a fixed-width field: at most width bytes, NUL-terminated when shorter.
void SetField(char* field, std::size_t width, const std::string& text);

}  // namespace toolkit
