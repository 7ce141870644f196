// Capture files: the escapes of every byte value, record lines, writing and reading
// back through a file, and how a reader meets a file that is not quite right.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "toolkit/DateTime.h"
#include "toolkit/Error.h"
#include "traffic/core/CaptureFormat.h"
#include "traffic/core/CaptureReader.h"
#include "traffic/core/CaptureWriter.h"

using namespace traffic;

namespace fs = std::filesystem;

namespace {

// A 31-millisecond part checks that milliseconds are written as three padded digits, ".031".
const toolkit::DateTime At = toolkit::EncodeDateTime(2026, 6, 14, 10, 2, 5, 31);

// AppendEscaped appends to its first argument, so starting from an empty string yields the escaped
// form alone.
std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

// Builds a record whose origin is the entry number and link name.
CaptureRecord Record(toolkit::DateTime t, uint8_t entry, const std::string& link, const std::string& line) {
  return {t, {entry, link}, line};
}

class CaptureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place and creates a unique folder. TearDown removes the folder
    // with everything in it.
    char pattern[] = "/tmp/capture_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name = "site.cap") const { return dir_ + name; }
  // Binary mode keeps "\r\n" and any other bytes exactly as given, in both Put and Get.
  void Put(const std::string& text, const char* name = "site.cap") const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Get(const char* name = "site.cap") const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
};

TEST(CaptureEscapes, EachByteHasOneWrittenForm) {
  const struct {
    std::string byte;
    const char* written;
  } cases[] = {
      {"\\", "\\\\"},    {"\t", "\\t"},     {"\n", "\\n"}, {"\r", "\\r"}, {std::string(1, '\0'), "\\x00"},
      {"\x1B", "\\x1B"}, {"\x1F", "\\x1F"}, {" ", " "},    {"~", "~"},    {"\x7F", "\\x7F"},
      {"\x80", "\\x80"}, {"\xFF", "\\xFF"}, {"A", "A"},    {"x", "x"},
  };
  // The byte's value is streamed so a failing case can be told apart even when the byte does not
  // print.
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.byte), c.written) << static_cast<int>(c.byte[0]);
}

TEST(CaptureEscapes, EveryByteValueRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string escaped = Escaped(all);
  // Every escaped byte must be printable ASCII, so a record line can never hold a tab or a newline
  // of its own.
  for (char c : escaped) {
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "unescaped byte " << static_cast<int>(c);
  }
  std::string back;
  ASSERT_TRUE(AppendUnescaped(back, escaped));
  EXPECT_EQ(back, all);
  std::string lower;
  // The reader also takes lowercase hex digits, although the writer only writes uppercase.
  ASSERT_TRUE(AppendUnescaped(lower, "\\x1b\\xff"));  // a hand-edited file
  EXPECT_EQ(lower, "\x1B\xFF");
  // The rejected escapes are a lone backslash, an unknown letter, \x with no digits or one digit,
  // a non-hex digit, and a backslash at the end.
  for (const char* bad : {"\\", "\\q", "\\x", "\\x1", "\\xG0", "ab\\"}) {
    std::string out;
    EXPECT_FALSE(AppendUnescaped(out, bad)) << bad;
  }
}

TEST(CaptureTime, WrittenAndReadToTheMillisecond) {
  std::string text;
  AppendCaptureTime(text, At);
  EXPECT_EQ(text, "2026-06-14 10:02:05.031");
  toolkit::DateTime back = 0;
  ASSERT_TRUE(ParseCaptureTime(text, back));
  EXPECT_EQ(back, At);
  // Rejected in turn: no milliseconds, a T separator, 29 February in a non-leap year, month 13,
  // hour 24, minute 60, a non-digit and four millisecond digits.
  for (const char* bad :
       {"2026-06-14 10:02:05", "2026-06-14T10:02:05.031", "2026-02-29 10:02:05.031", "2026-13-01 10:02:05.031",
        "2026-06-14 24:00:00.000", "2026-06-14 10:60:05.031", "2026-06-14 10:02:05.03x", "2026-06-14 10:02:05.0310"}) {
    EXPECT_FALSE(ParseCaptureTime(bad, back)) << bad;
  }
  EXPECT_TRUE(ParseCaptureTime("2024-02-29 23:59:59.999", back));
}

TEST(CaptureRecords, ParsedOrRejectedWithAReason) {
  CaptureRecord r;
  // A nullptr result means success, and anything else is the reason for rejection. The four
  // tab-separated fields are time, entry, link name and the escaped line.
  ASSERT_EQ(ParseCaptureRecord("2026-06-14 10:02:05.031\t254\tTCP/IP: 10.0.0.9|1000\t\\ncc10\\x1B,3,A", r), nullptr);
  EXPECT_EQ(r.Time, At);
  EXPECT_EQ(r.Origin.Entry, 254);
  EXPECT_EQ(r.Origin.Name, "TCP/IP: 10.0.0.9|1000");
  EXPECT_EQ(r.Line, "\ncc10\x1B,3,A");
  ASSERT_EQ(ParseCaptureRecord("2026-06-14 10:02:05.031\t0\tLocal\t", r), nullptr);  // an empty line
  EXPECT_EQ(r.Line, "");
  EXPECT_EQ(r.Origin.Entry, 0);

  // Rejected in turn: an empty text, three fields, five fields, a short time, entry 256, entry -1,
  // an empty entry, a leading zero, an empty link name and a dangling backslash.
  const char* bad[] = {
      "",
      "2026-06-14 10:02:05.031\t254\tLocal",
      "2026-06-14 10:02:05.031\t254\tLocal\tA\tB",
      "2026-06-14 10:02\t254\tLocal\tA",
      "2026-06-14 10:02:05.031\t256\tLocal\tA",
      "2026-06-14 10:02:05.031\t-1\tLocal\tA",
      "2026-06-14 10:02:05.031\t\tLocal\tA",
      "2026-06-14 10:02:05.031\t0254\tLocal\tA",
      "2026-06-14 10:02:05.031\t254\t\tA",
      "2026-06-14 10:02:05.031\t254\tLocal\tA\\",
  };
  for (const char* line : bad) EXPECT_NE(ParseCaptureRecord(line, r), nullptr) << line;
}

TEST_F(CaptureFile, WrittenAndReadBackWithEveryByteValue) {
  std::vector<CaptureRecord> records;
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
    // One record per byte value. Minutes, seconds and milliseconds come from b: for example, b =
    // 130 gives 10:02:10.130.
    records.push_back(Record(toolkit::EncodeDateTime(2026, 6, 14, 10, b / 60, b % 60, b), static_cast<uint8_t>(b),
                             "Serial: 1", std::string(1, static_cast<char>(b))));
  }
  records.push_back(Record(At, 254, "Local", all));
  // An earlier time, a tab inside the link name and an empty line must all read back unchanged.
  records.push_back(Record(toolkit::EncodeDateTime(2026, 6, 13, 23, 59, 59, 999), 255, "TCP/IP: a\tb|1",
                           ""));  // backwards, odd link, empty line
  {
    // The writer lives in its own block, so it is destroyed before the file is read back.
    CaptureWriter writer(Path());
    for (const CaptureRecord& r : records) writer.Write(r);
    EXPECT_EQ(writer.Count(), records.size());
  }
  EXPECT_EQ(Get().substr(0, 20), "# Traffic capture 1\n");

  CaptureReader reader(Path());
  for (const CaptureRecord& want : records) {
    ASSERT_EQ(reader.Next(), CaptureReader::Step::Record) << reader.Problem();
    EXPECT_EQ(reader.Record().Time, want.Time);
    EXPECT_EQ(reader.Record().Origin.Entry, want.Origin.Entry);
    EXPECT_EQ(reader.Record().Origin.Name, want.Origin.Name);
    EXPECT_EQ(reader.Record().Line, want.Line);
  }
  EXPECT_EQ(reader.Next(), CaptureReader::Step::End);
  // The reader has used up the whole file.
  EXPECT_EQ(reader.BytesRead(), reader.FileSize());
}

TEST_F(CaptureFile, ARecordingGoesOnAtTheEndOfAnExistingCapture) {
  {
    CaptureWriter first(Path());
    first.Write(Record(At, 254, "Local", "one"));
  }
  // Appends a record cut off with no newline at the end.
  Put(Get() + "2026-06-14 10:02:06.000\t254\tLo");  // cut off mid-record
  {
    // Opening an existing capture adds no second header. The cut line is ended with "\n" rather
    // than joined to the next write, and Count counts only this writer's records.
    CaptureWriter second(Path());
    second.WriteComment("second session");
    second.Write(Record(At, 253, "Local", "two"));
    EXPECT_EQ(second.Count(), 1u);
  }
  EXPECT_EQ(Get(),
            "# Traffic capture 1\n"
            "2026-06-14 10:02:05.031\t254\tLocal\tone\n"
            "2026-06-14 10:02:06.000\t254\tLo\n"
            "# second session\n"
            "2026-06-14 10:02:05.031\t253\tLocal\ttwo\n");
}

TEST_F(CaptureFile, AFileThatIsNoCaptureIsRefusedAndLeftAlone) {
  Put("\"Time\",\"Serial No\"\r\n");
  // A file without the capture header is refused by both the writer and the reader, and its
  // contents stay untouched.
  EXPECT_THROW(CaptureWriter{Path()}, toolkit::Error);
  EXPECT_THROW(CaptureReader{Path()}, toolkit::Error);
  EXPECT_EQ(Get(), "\"Time\",\"Serial No\"\r\n");
  Put("");
  EXPECT_THROW(CaptureReader{Path()}, toolkit::Error);
  EXPECT_THROW(CaptureReader{Path("missing.cap")}, toolkit::Error);
  EXPECT_THROW(CaptureWriter{dir_ + "no/such/folder.cap"}, toolkit::Error);
  // The error for a folder names the path that was given.
  try {
    CaptureReader reader(dir_);
    FAIL() << "a folder read as a capture";
  } catch (const toolkit::Error& e) {
    EXPECT_NE(std::string(e.what()).find(dir_), std::string::npos);
  }
}

TEST_F(CaptureFile, MalformedRecordsAreReportedWithTheirLineAndSkipped) {
  // The header ends in CRLF and is still accepted. The comment line produces no step, but line
  // numbers still count it.
  Put("# Traffic capture 1\r\n"
      "# a comment\n"
      "2026-06-14 10:02:05.031\t254\tLocal\tfirst\r\n"
      "garbage\n"
      "\n"
      "2026-06-14 10:02:04.000\t254\tLocal\tback in time\n"
      "2026-06-14 10:02:05.031\t999\tLocal\tx\n"
      "2026-06-14 10:02:06.000\t254\tLocal\tlast without LF");
  CaptureReader reader(Path());
  struct Want {
    CaptureReader::Step step;
    int64_t line;
    const char* text;
  };
  const Want wants[] = {
      {CaptureReader::Step::Record, 3, "first"},    {CaptureReader::Step::Malformed, 4, nullptr},
      {CaptureReader::Step::Malformed, 5, nullptr}, {CaptureReader::Step::Record, 6, "back in time"},
      {CaptureReader::Step::Malformed, 7, nullptr}, {CaptureReader::Step::Record, 8, "last without LF"},
      {CaptureReader::Step::End, 8, nullptr},
  };
  for (const Want& w : wants) {
    ASSERT_EQ(reader.Next(), w.step) << "line " << w.line;
    EXPECT_EQ(reader.LineNumber(), w.line);
    if (w.step == CaptureReader::Step::Malformed) {
      EXPECT_NE(reader.Problem(), nullptr);
    }
    if (w.text) {
      EXPECT_EQ(reader.Record().Line, w.text);
    }
  }
}

TEST_F(CaptureFile, LinesLongerThanTheReadBlockAreReadWhole) {
  // 3 << 20 is 3,145,728 bytes, all on one line.
  const std::string longLine(3 << 20, 'A');
  {
    CaptureWriter writer(Path());
    writer.Write(Record(At, 1, "Local", longLine));
    writer.Write(Record(At, 2, "Local", "short"));
  }
  CaptureReader reader(Path());
  ASSERT_EQ(reader.Next(), CaptureReader::Step::Record);
  EXPECT_EQ(reader.Record().Line, longLine);
  ASSERT_EQ(reader.Next(), CaptureReader::Step::Record);
  EXPECT_EQ(reader.Record().Line, "short");
}

}  // namespace
