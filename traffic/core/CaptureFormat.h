#pragma once
// Capture files keep every received line with its time and link, so that a session
// can be replayed later. Text with LF line ends:
//
//   # Traffic capture 1                                  first line, exactly
//   # any comment                                        ignored
//   2026-06-14 10:02:05.031<TAB>254<TAB>Local<TAB>cc1078...BB00,3,Lobby,Tank 1
//   time of receipt          entry    link       line without its CR, escaped
//
// The entry is the number a line without entry fields takes from its link. In the
// line, "\" is written "\\", TAB "\t", LF "\n", CR "\r" and any other byte below 0x20
// or above 0x7E "\xHH" (upper-case hex), so every byte value survives.
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/DateTime.h"
#include "traffic/core/Decoder.h"

namespace traffic {

constexpr std::string_view CaptureHeader = "# Traffic capture 1";
constexpr char CaptureCommentMark = '#';
constexpr char CaptureFieldSeparator = '\t';

// One received line as a capture keeps it.
struct CaptureRecord {
  toolkit::DateTime Time = 0;
  LineOrigin Origin;  // the link's entry number and description
  std::string Line;   // as received, without its CR
};

// Appends text with the escapes above.
void AppendEscaped(std::string& out, std::string_view text);
// Appends the bytes that text stands for; false on an escape that means nothing.
bool AppendUnescaped(std::string& out, std::string_view text);

// "YYYY-MM-DD HH:MM:SS.mmm", local time.
void AppendCaptureTime(std::string& out, toolkit::DateTime t);
// false unless text is exactly such a time of a real date.
bool ParseCaptureTime(std::string_view text, toolkit::DateTime& t);

// One record with its LF.
void AppendCaptureRecord(std::string& out, const CaptureRecord& record);
// Reads a record line (without its LF) into record, reusing its storage: a replay
// reads millions of them. nullptr when it is one, else what is wrong with it.
const char* ParseCaptureRecord(std::string_view text, CaptureRecord& record);

}  // namespace traffic
