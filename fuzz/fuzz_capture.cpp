// Capture files: any bytes as a capture file, read through the capture reader. What must
// hold beside "no crash, no hang":
// - the file opens exactly when its first line (a CR before its LF dropped) is the header;
// - the reader answers every line after the header that is no comment, in order, as a
//   record or as malformed, with the number of that line in the file; it skips nothing else;
// - a malformed line comes with a problem text; a line without exactly three TABs is
//   malformed; a record's entry number is the one its second field spells;
// - every record read, written by the capture writer into a new capture and read back,
//   equals what was read: time, entry number, link and line; the end stays the end.
//
// Input: the file's bytes, as they are.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IniFuzzing.h"
#include "toolkit/Error.h"
#include "traffic/core/CaptureFormat.h"
#include "traffic/core/CaptureReader.h"
#include "traffic/core/CaptureWriter.h"

using namespace traffic;

namespace {

// Messages are only built for a failure: the checks run millions of times.
void Require(bool holds, const char* what, int64_t line = 0) {
  if (holds) return;
  ini_fuzzing::Fail("fuzz_capture", line > 0 ? std::string(what) + " (line " + std::to_string(line) + ")" : what);
}

// The file's lines as a plain split at LF sees them: a CR before the LF dropped, a last
// line without LF kept when it holds anything.
void SplitLines(std::string_view bytes, std::vector<std::string_view>& lines) {
  lines.clear();
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
}

bool SameRecord(const CaptureRecord& a, const CaptureRecord& b) {
  return a.Time == b.Time && a.Origin.Entry == b.Origin.Entry && a.Origin.Name == b.Origin.Name && a.Line == b.Line;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The record's line as its fields say, checked without the reader's parser.
void CheckFields(std::string_view line, const CaptureRecord& record, int64_t number) {
  Require(std::count(line.begin(), line.end(), CaptureFieldSeparator) == 3,
          "a line without exactly three TABs was read as a record", number);
  const std::size_t first = line.find(CaptureFieldSeparator);
  const std::size_t second = line.find(CaptureFieldSeparator, first + 1);
  const std::string_view entry = line.substr(first + 1, second - first - 1);
  Require(!entry.empty() && entry.size() <= 3 && std::all_of(entry.begin(), entry.end(), IsDigit),
          "a record's entry field is no number", number);
  int value = 0;
  for (const char c : entry) value = value * 10 + (c - '0');
  Require(value == record.Origin.Entry, "a record's entry number differs from its field", number);
  Require(!record.Origin.Name.empty(), "a record has an empty link", number);
}

// The input as a file the reader opens by its name. The file stays open between inputs
// and is overwritten in place: creating a file per input cost more than all the reading.
const std::string& InputFile(std::string_view bytes) {
  static const std::string path = ini_fuzzing::ScratchFolder() + "/input.capture";
  static const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  static std::size_t held = 0;  // the file's size now
  Require(fd >= 0, "cannot create the input file");
  Require(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
          "cannot write the input file");
  if (bytes.size() < held)
    Require(::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0, "cannot shorten the input file");
  held = bytes.size();
  return path;
}

// Writes the records into a new capture through the writer and reads them back.
void RoundTrip(const std::vector<CaptureRecord>& records, std::size_t count) {
  static const std::string path = ini_fuzzing::ScratchFolder() + "/written.capture";
  // Emptied, not removed: the writer gives an empty file its header, and goes on at the
  // end of a capture that holds something.
  Require(::truncate(path.c_str(), 0) == 0 || errno == ENOENT, "cannot empty the written capture");
  {
    CaptureWriter writer(path);
    for (std::size_t i = 0; i < count; ++i) writer.Write(records[i]);
    writer.Close();
    Require(writer.Count() == count, "the writer counts other than the records written");
  }
  CaptureReader reader(path);
  for (std::size_t i = 0; i < count; ++i) {
    const int64_t line = static_cast<int64_t>(i) + 2;  // below the header
    const CaptureReader::Step step = reader.Next();
    Require(step != CaptureReader::Step::Malformed, "a record written reads back as malformed", line);
    Require(step == CaptureReader::Step::Record, "the records written end early", line);
    Require(SameRecord(reader.Record(), records[i]), "a record reads back other than it was written", line);
    Require(reader.LineNumber() == line, "a record written reads back at another line", line);
  }
  Require(reader.Next() == CaptureReader::Step::End, "more records read back than were written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Kept between inputs so that their storage is reused.
  static std::vector<std::string_view> lines;
  static std::vector<CaptureRecord> records;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& path = InputFile(bytes);
  SplitLines(bytes, lines);
  const bool isCapture = !lines.empty() && lines[0] == CaptureHeader;

  std::size_t count = 0;
  try {
    CaptureReader reader(path);
    Require(isCapture, "a file whose first line is not the header was opened");
    for (std::size_t n = 1; n < lines.size(); ++n) {
      const std::string_view line = lines[n];
      if (!line.empty() && line.front() == CaptureCommentMark) continue;
      const int64_t number = static_cast<int64_t>(n) + 1;
      const CaptureReader::Step step = reader.Next();
      Require(step != CaptureReader::Step::End, "the reader ended before a line", number);
      Require(reader.LineNumber() == number, "a line was reported under another number", number);
      if (step == CaptureReader::Step::Malformed) {
        Require(reader.Problem() != nullptr && *reader.Problem() != '\0', "a malformed line has no problem text",
                number);
        continue;
      }
      CheckFields(line, reader.Record(), number);
      if (records.size() == count) records.emplace_back();
      records[count++] = reader.Record();
    }
    Require(reader.Next() == CaptureReader::Step::End, "the reader went on past the last line");
    Require(reader.Next() == CaptureReader::Step::End, "the reader went on after its end");
    Require(reader.BytesRead() == size, "the reader took other than the file's bytes");
  } catch (const toolkit::Error&) {
    Require(!isCapture, "a file beginning with the header was refused");
    return 0;
  }
  if (count > 0) RoundTrip(records, count);
  return 0;
}
