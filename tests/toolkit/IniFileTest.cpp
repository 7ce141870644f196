/*
 * Tests `IniFile`, the settings file reader and writer. It enforces a file size limit and a line
 * length limit, and refuses anything that is not a regular file without blocking. Names are
 * matched without regard to case or surrounding blanks, and the first occurrence wins. A write
 * must keep hand edits, line ends and a byte order mark, and fail without harming the old file.
 * `Load` returns a snapshot whose `Status` and `Problem` describe the file. Reads fall back to
 * their defaults when the file cannot be used. Writes throw `IniFileError`, or
 * `IniFileRefusedError` for a refused file. The `IniFileTest` fixture gives each test a fresh
 * folder holding Traffic.INI.
 */
#include "toolkit/IniFile.h"
#include "toolkit/IniText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolkit;

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` replaces the Xs in place, so after the call `pattern` holds the name of the
    // created folder. The ASSERT stops the test if creation failed.
    char pattern[] = "/tmp/inifile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/Traffic.INI";
  }
  void TearDown() override {
    // Owner rights are added to the folder first, so `remove_all` is not stopped by the folder's
    // permissions.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // Truncates and writes the bytes exactly as given. Binary mode means no line-end translation.
  void Put(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  std::string Get() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Tests expect 1 here, meaning only the settings file exists and no temporary file from a write
  // was left behind.
  std::size_t EntriesInDir() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  std::string dir_, path_;
};

// A settings file of exactly size bytes (at least 40): LogRateSec=60 first, [Last] K=v
// last, comment lines between.
std::string SizedFile(std::size_t size) {
  // This is 25 bytes and the tail is 11, so 36 bytes are fixed and the rest is filler.
  const std::string head = "[Settings]\nLogRateSec=60\n";
  const std::string tail = "[Last]\nK=v\n";
  std::string filler;
  filler.reserve(size);
  const std::string comment = "; " + std::string(77, 'x') + "\n";
  while (head.size() + filler.size() + comment.size() + tail.size() <= size) filler += comment;
  const std::size_t rest = size - head.size() - filler.size() - tail.size();
  // The remainder becomes one line of exactly `rest` bytes: a semicolon, `rest`-2 'y' characters
  // and a newline. A single remaining byte becomes a blank line. For example, a size of 40 leaves
  // 4 bytes, filled with ";yy\n".
  if (rest > 0) filler += (rest > 1 ? ";" + std::string(rest - 2, 'y') : "") + "\n";
  return head + filler + tail;
}

// Files above the limit are refused unread; exactly at the limit still reads.
TEST_F(IniFileTest, FilesAboveTheSizeLimitAreRefusedUnreadAndNeverWrittenOver) {
  struct Case {
    std::uintmax_t size;
    IniFileState state;
  };
  // Covers one below, exactly at, one above and twice the limit.
  const Case cases[] = {
      {MaxIniFileSize - 1, IniFileState::Ok},
      {MaxIniFileSize, IniFileState::Ok},
      {MaxIniFileSize + 1, IniFileState::TooLarge},
      {2 * MaxIniFileSize, IniFileState::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string content = SizedFile(c.size);
    ASSERT_EQ(content.size(), c.size);
    Put(content);
    IniFile ini(path_);
    const IniSnapshot snapshot = ini.Load();
    EXPECT_EQ(snapshot.Status().State, c.state);
    EXPECT_EQ(snapshot.Status().Size, c.size);
    const bool readable = c.state == IniFileState::Ok;
    // A refused file reads as the defaults, 9 and "def", and shows no sections.
    EXPECT_EQ(ini.ReadInteger("Settings", "LogRateSec", 9), readable ? 60 : 9);
    EXPECT_EQ(ini.ReadString("Last", "K", "def"), readable ? "v" : "def");
    EXPECT_EQ(ini.SectionExists("Last"), readable);
    if (readable) {
      // "61" replaces "60" byte for byte, so a file at the limit stays exactly at it.
      ini.WriteString("Settings", "LogRateSec", "61");  // same size: fits
      EXPECT_EQ(ini.ReadInteger("Settings", "LogRateSec", 9), 61);
      const std::string written = Get();
      // A write that takes the file over the limit would make the next read refuse it.
      EXPECT_THROW(ini.WriteString("Settings", "Points2Average", "4"), IniFileError);
      EXPECT_EQ(Get(), written);
      continue;
    }
    // For a refused file, every kind of write throws the refused error. The file keeps its bytes
    // and no other entry appears in the folder.
    EXPECT_THROW(ini.WriteString("Settings", "LogRateSec", "5"), IniFileRefusedError);
    EXPECT_THROW(ini.EraseSection("Settings"), IniFileRefusedError);
    EXPECT_THROW(ini.ReplaceSection("IP Addresses", {{"1", "a|1"}}), IniFileRefusedError);
    EXPECT_TRUE(Get() == content) << "a refused file must stay byte for byte";
    EXPECT_EQ(EntriesInDir(), 1u);
  }

  const std::string size = std::to_string(2 * MaxIniFileSize);
  EXPECT_EQ(IniFile(path_).Load().Problem(),
            "Unable to read " + path_ + ": " + size +
                " bytes, more than the 1048576 a settings file may hold. Default settings are "
                "used and the file is left as it is; move it away or put a settings file in "
                "its place.");
  // A fresh `IniFile` that was never loaded still refuses the write. The exception carries the
  // same `TooLarge` status that `Load` reports.
  try {
    IniFile(path_).WriteString("IP Addresses", "1", "a|1");
    FAIL() << "the write must be refused";
  } catch (const IniFileRefusedError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_ + ": " + size +
                                         " bytes, more than the 1048576 a settings file may hold; the file is left as "
                                         "it is");
    EXPECT_STREQ(e.ClassName(), "EIniFileException");
    EXPECT_EQ(e.Status().State, IniFileState::TooLarge);
  }
}

// The results of one load, one read and one write made on a background thread.
struct Attempt {
  IniFileStatus status;
  std::string problem;
  std::string read;
  std::string writeError;
};

// Reads and writes path on a thread of its own: nothing but a timeout ends a read that
// waits for a FIFO's writer. A thread that never returns is left behind; the test fails.
std::optional<Attempt> AttemptWithin(std::chrono::seconds limit, const std::string& path) {
  // The path is captured by value because the thread may outlive this call.
  std::packaged_task<Attempt()> task([path] {
    Attempt a;
    IniFile ini(path);
    const IniSnapshot snapshot = ini.Load();
    a.status = snapshot.Status();
    a.problem = snapshot.Problem();
    a.read = ini.ReadString("Settings", "LogRateSec", "def");
    try {
      ini.WriteString("Settings", "LogRateSec", "5");
    } catch (const IniFileRefusedError& e) {
      a.writeError = e.what();
    } catch (const std::exception& e) {
      a.writeError = std::string("not refused: ") + e.what();
    }
    return a;
  });
  std::future<Attempt> result = task.get_future();
  // The thread is detached, so a blocked open cannot hold up the caller. The future's shared state
  // lives on with the task.
  std::thread(std::move(task)).detach();
  // An empty result means the attempt was still blocked when the limit ran out.
  if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return result.get();
}

// Whatever takes the file's place, a read gives defaults at once and a write leaves it be.
TEST_F(IniFileTest, FifoDeviceDirectoryOrBadPathInTheFilesPlaceAreRefusedWithoutBlocking) {
  // "[Settings]\n" is 11 bytes and "LogRateSec=60\n" is 14, so this file is 25 bytes. The last
  // case uses it as a folder and checks it kept that size.
  const std::string plain = dir_ + "/plain";
  std::ofstream(plain) << "[Settings]\nLogRateSec=60\n";
  struct Case {
    const char* name;
    std::string path;
    std::function<void(const std::string&)> make;
    IniFileState state;
    std::string reason;
    std::function<bool(const std::string&)> unchanged;
  };
  const auto isFifo = [](const std::string& p) { return fs::is_fifo(p); };
  // Opening a FIFO with no writer for reading would wait forever. The symlink leads to /dev/null.
  // The last path passes through a regular file, so the system's own error text is the reason.
  const Case cases[] = {
      {"FIFO without a writer", path_, [](const std::string& p) { mkfifo(p.c_str(), 0600); },
       IniFileState::NotRegularFile, "a FIFO, not a file", isFifo},
      {"directory", path_, [](const std::string& p) { fs::create_directory(p); }, IniFileState::NotRegularFile,
       "a directory, not a file", [](const std::string& p) { return fs::is_directory(p) && fs::is_empty(p); }},
      {"link to a device", path_, [](const std::string& p) { fs::create_symlink("/dev/null", p); },
       IniFileState::NotRegularFile, "a device, not a file",
       [](const std::string& p) { return fs::read_symlink(p) == "/dev/null"; }},
      {"file where a folder should be", plain + "/Traffic.INI", [](const std::string&) {}, IniFileState::Unreadable,
       "Not a directory", [&plain](const std::string&) { return fs::file_size(plain) == 25; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `fs::remove` takes away the previous case's FIFO, empty directory or link itself, not what a
    // link points to.
    fs::remove(path_);
    c.make(c.path);
    const std::optional<Attempt> a = AttemptWithin(std::chrono::seconds(5), c.path);
    ASSERT_TRUE(a.has_value()) << "blocked";
    EXPECT_EQ(a->status.State, c.state);
    EXPECT_EQ(a->status.Reason, c.reason);
    // `rfind` with start 0 returns 0 only when the problem text begins with this prefix.
    EXPECT_EQ(a->problem.rfind("Unable to read " + c.path + ": " + c.reason + ". ", 0), 0u) << a->problem;
    EXPECT_EQ(a->read, "def");
    EXPECT_EQ(a->writeError, "Unable to write to " + c.path + ": " + c.reason + "; the file is left as it is");
    EXPECT_TRUE(c.unchanged(c.path));
  }
}

// A line above the limit is neither header, key nor bare line; the lines around it read,
// and a write keeps it as it stands.
TEST_F(IniFileTest, OverlongLinesAreSkippedCountedAndKept) {
  // `atLimit` is exactly `MaxIniLineLength` bytes and must still read. `overKey` is one byte
  // longer. `overHeader` is eight bytes longer.
  const std::string atLimit = "B=" + std::string(MaxIniLineLength - 2, 'b');
  const std::string overKey = "C=" + std::string(MaxIniLineLength - 1, 'c');
  const std::string overHeader = "[Hidden" + std::string(MaxIniLineLength, ' ') + "]";
  // Files built here differ only in D's value, so the file after a write can be compared with an
  // expected whole file.
  const auto file = [&](const std::string& d) {
    return "[S]\r\nA=1\r\n" + atLimit + "\r\n" + overKey + "\r\n" + overHeader + "\r\nD=" + d + "\r\n";
  };
  Put(file("4"));
  IniFile ini(path_);
  const IniSnapshot snapshot = ini.Load();
  EXPECT_EQ(snapshot.Status().State, IniFileState::Ok);
  // The over-long key and the over-long header are counted; the line exactly at the limit is not.
  EXPECT_EQ(snapshot.Status().SkippedLongLines, 2u);
  EXPECT_EQ(snapshot.ReadString("S", "A", ""), "1");
  EXPECT_EQ(snapshot.ReadString("S", "B", "").size(), MaxIniLineLength - 2);
  EXPECT_EQ(snapshot.ReadString("S", "C", "absent"), "absent");
  EXPECT_EQ(snapshot.ReadString("S", "D", ""), "4") << "the long header opens no section";
  EXPECT_FALSE(snapshot.SectionExists("Hidden"));
  // Lines come back without their line ends, and the skipped over-long line is left out.
  EXPECT_EQ(snapshot.ReadSectionLines("S"), (std::vector<std::string>{"A=1", atLimit, "D=4"}));
  EXPECT_EQ(snapshot.Problem(), "Unable to read 2 lines of " + path_ +
                                    ": longer than 65536 bytes. Skipped, and left in the file "
                                    "as they are.");

  // Only the line for D changes; the long lines and the CR LF line ends stay byte for byte.
  ini.WriteString("S", "D", "5");
  EXPECT_TRUE(Get() == file("5"));
  // Written, it would be skipped when read back.
  EXPECT_THROW(ini.WriteString("S", "E", std::string(MaxIniLineLength, 'e')), IniFileError);
  EXPECT_TRUE(Get() == file("5"));
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndComesIntoBeingWithFirstWrite) {
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("Settings", "LogRateSec", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("Settings", "LogRateSec", 9), 9);
  EXPECT_TRUE(ini.ReadBool("Settings", "DuplicateCRCCheck", true));
  EXPECT_TRUE(ini.ReadSectionLines("IP Addresses").empty());
  EXPECT_FALSE(ini.SectionExists("Settings"));
  EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";

  // The first write creates the file, and the new file uses bare "\n" line ends.
  ini.WriteString("IP Addresses", "1", "127.0.0.1|1070");
  EXPECT_EQ(Get(), "[IP Addresses]\n1=127.0.0.1|1070\n");
  ini.WriteInteger("Settings", "LogRateSec", 60);
  EXPECT_EQ(Get(), "[IP Addresses]\n1=127.0.0.1|1070\n[Settings]\nLogRateSec=60\n");
  // Section and key names are looked up without regard to case.
  EXPECT_EQ(ini.ReadInteger("settings", "LOGRATESEC", 0), 60);
  EXPECT_EQ(EntriesInDir(), 1u) << "no temporary file may stay behind";
}

TEST_F(IniFileTest, NamesIgnoreCaseKeysKeepFileOrderFirstEqualsSplits) {
  // The first '=' splits key from value and blanks around it are trimmed. A line without '=' is
  // kept but is no key. Comment and blank lines are not returned by `ReadSectionLines`.
  Put("[ip addresses]\n"
      "2 = b|2\n"
      "1=a=b|1\n"
      "bare line\n"
      "; a comment\n"
      "\n"
      "0=c|0\n"
      "[Settings]\n"
      "LogRateSec=60\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("IP ADDRESSES", "1", ""), "a=b|1");
  EXPECT_EQ(ini.ReadString("Ip Addresses", "2", ""), "b|2") << "blanks around = are trimmed";
  EXPECT_EQ(ini.ReadString("IP Addresses", "bare line", "none"), "none");
  EXPECT_EQ(ini.ReadSectionLines("IP Addresses"),
            (std::vector<std::string>{"2 = b|2", "1=a=b|1", "bare line", "0=c|0"}));
  EXPECT_TRUE(ini.SectionExists("SETTINGS"));
  EXPECT_EQ(ini.ReadString("IP Addresses", "LogRateSec", "x"), "x") << "key of another section";
}

// Found by fuzzing: a name written with blanks around it is stored trimmed, and was then
// never found again by the same name, so each write added another copy.
TEST_F(IniFileTest, NamesWithBlanksAroundReadBackAndAreWrittenOnce) {
  // Blanks around names are trimmed when storing and when looking up, so the second write replaces
  // the first. The section header keeps its blanks as first written, while the key is written
  // trimmed.
  IniFile ini(path_);
  ini.WriteString(" Tools\t", "\tTelnet ", "a");
  ini.WriteString(" Tools\t", "\tTelnet ", "b");
  EXPECT_EQ(ini.ReadString(" Tools\t", "\tTelnet ", ""), "b");
  EXPECT_EQ(ini.ReadString("Tools", "Telnet", ""), "b");
  EXPECT_TRUE(ini.SectionExists(" tools "));
  EXPECT_EQ(Get(), "[ Tools\t]\nTelnet=b\n");
}

TEST_F(IniFileTest, IntegersAndBooleansFallBackToTheDefault) {
  struct Case {
    const char* value;
    int32_t integer;  // read with default 7
    bool boolean;     // read with default true
  };
  // A value counts as an integer only when the whole text is a decimal within int32 range, so
  // "99999999999" falls back to 7. Booleans read "0" as false, any other integer as true, and
  // anything else as the default.
  const Case cases[] = {
      {"60", 60, true},   {"0", 0, false},          {"2", 2, true},
      {"-5", -5, true},   {"yes", 7, true},         {"", 7, true},
      {"12abc", 7, true}, {"99999999999", 7, true}, {"2147483647", 2147483647, true},
  };
  IniFile ini(path_);
  for (const auto& c : cases) {
    // The same object reads the file as it is now, after each `Put`.
    Put(std::string("[S]\nK=") + c.value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 7), c.integer) << c.value;
    EXPECT_EQ(ini.ReadBool("S", "K", true), c.boolean) << c.value;
  }
}

TEST_F(IniFileTest, DuplicatesGarbageAndStrayLinesNeverCrashAndFirstOccurrenceWins) {
  // A key before any section is ignored, and only the first of the two case-equal [S] sections is
  // read. "[unclosed" is not a header and, having no '=', no key. A header with leading blanks and
  // trailing text still opens section "Spaced".
  Put("K=before any section\n"
      "[S]\n"
      "K=first\n"
      "K=second\n"
      "[s]\n"
      "K=other copy\n"
      "L=only in copy\n"
      "[unclosed\n"
      "  [ Spaced ]  trailing\n"
      "K=spaced\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "first");
  EXPECT_EQ(ini.ReadString("S", "L", "absent"), "absent") << "only the first copy is read";
  EXPECT_EQ(ini.ReadString("Spaced", "K", ""), "spaced");
  EXPECT_EQ(ini.ReadString("s", "[unclosed", "d"), "d");

  std::string garbage;
  // 7919 is odd, so the 4096 bytes run through all 256 byte values, including zero bytes and line
  // ends.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  Put(garbage);
  EXPECT_EQ(ini.ReadInteger("Settings", "LogRateSec", 0), 0);
  (void)ini.ReadSectionLines("IP Addresses");
  // The write appends a [Settings] section after the garbage rather than discarding it.
  ini.WriteString("Settings", "LogRateSec", "5");
  EXPECT_EQ(ini.ReadInteger("Settings", "LogRateSec", 0), 5);
  EXPECT_EQ(Get().substr(0, garbage.size()), garbage) << "garbage is kept, not thrown away";
}

TEST_F(IniFileTest, HandEditedCrLfFileKeepsEverythingButTheChangedLines) {
  // The changed value loses its trailing blanks. The new key goes straight after the section's
  // last key, before its comment. The unterminated last line gains CR LF. The new section is
  // appended at the end, all in the file's CR LF style.
  const std::string before =
      "; Traffic settings, edited by hand\r\n"
      "\r\n"
      "[Settings]\r\n"
      "LogRateSec=60   \r\n"
      "; keep the CRC check on\r\n"
      "\r\n"
      "[My Own]\r\n"
      "Colour=blue\r\n"
      "\r\n"
      "; endpoints below\r\n"
      "[IP Addresses]\r\n"
      "1=a|1";  // last line without a line end
  Put(before);
  IniFile ini(path_);
  ini.WriteString("settings", "logratesec", "30");
  ini.WriteString("Settings", "Points2Average", "4");
  ini.WriteString("IP Addresses", "2", "b|2");
  ini.WriteString("New", "X", "1");
  EXPECT_EQ(Get(),
            "; Traffic settings, edited by hand\r\n"
            "\r\n"
            "[Settings]\r\n"
            "LogRateSec=30\r\n"
            "Points2Average=4\r\n"
            "; keep the CRC check on\r\n"
            "\r\n"
            "[My Own]\r\n"
            "Colour=blue\r\n"
            "\r\n"
            "; endpoints below\r\n"
            "[IP Addresses]\r\n"
            "1=a|1\r\n"
            "2=b|2\r\n"
            "[New]\r\n"
            "X=1\r\n");
}

// Editors that save "UTF-8 with BOM" put three bytes before the first section; they
// must not hide it, and a write keeps them.
TEST_F(IniFileTest, ByteOrderMarkNeitherHidesTheFirstSectionNorIsLost) {
  // The three-byte UTF-8 byte order mark.
  const std::string bom = "\xEF\xBB\xBF";
  Put(bom + "[Settings]\r\nLogRateSec=60\r\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("Settings", "LogRateSec", 0), 60);
  EXPECT_EQ(ini.ReadSectionLines("Settings"), (std::vector<std::string>{"LogRateSec=60"}));
  ini.WriteString("Settings", "Points2Average", "4");
  EXPECT_EQ(Get(), bom + "[Settings]\r\nLogRateSec=60\r\nPoints2Average=4\r\n");
  ini.EraseSection("Settings");
  // Erasing the only section leaves the byte order mark alone in the file.
  EXPECT_EQ(Get(), bom);
}

TEST_F(IniFileTest, EraseAndReplaceSectionKeepTheNeighbours) {
  const std::string before =
      "[IP Addresses]\n"
      "1=a|1\n"
      "2=b|2\n"
      "\n"
      "; serial devices\n"
      "[Serial Ports]\n"
      "1=/dev/ttyUSB0\n"
      "[ip addresses]\n"
      "3=c|3\n";
  Put(before);
  IniFile ini(path_);
  // Both case-equal copies of the section go, each with its keys. The blank and comment lines
  // between them stay.
  ini.EraseSection("IP ADDRESSES");
  EXPECT_EQ(Get(), "\n; serial devices\n[Serial Ports]\n1=/dev/ttyUSB0\n");
  EXPECT_FALSE(ini.SectionExists("IP Addresses"));

  Put(before);
  // The new keys take the first copy's place, the second copy is dropped, and the header is
  // written as spelled in the call.
  ini.ReplaceSection("IP Addresses", {{"0", "b|2"}, {"1", "z|9"}});
  EXPECT_EQ(Get(), "[IP Addresses]\n0=b|2\n1=z|9\n\n; serial devices\n[Serial Ports]\n1=/dev/ttyUSB0\n");

  // Replacing a section that does not exist creates it.
  ini.ReplaceSection("Other", {{"k", "v"}});
  EXPECT_EQ(ini.ReadString("Other", "K", ""), "v");
}

TEST_F(IniFileTest, ReadOnlyFileRaisesUnableToWriteAndStaysUnchanged) {
  Put("[S]\nK=1\n");
  chmod(path_.c_str(), 0444);
  IniFile ini(path_);
  try {
    ini.WriteString("S", "K", "2");
    FAIL() << "a read-only file must refuse the write";
  } catch (const IniFileError& e) {
    // For a failure from the system, the message is only "Unable to write to" and the path, with
    // no reason appended as the refusal messages have.
    EXPECT_STREQ(e.what(), ("Unable to write to " + path_).c_str());
    EXPECT_STREQ(e.ClassName(), "EIniFileException");
  }
  EXPECT_THROW(ini.EraseSection("S"), IniFileError);
  EXPECT_EQ(Get(), "[S]\nK=1\n");
  // The failed writes leave neither a changed file nor a temporary file.
  EXPECT_EQ(EntriesInDir(), 1u);

  // A path inside folders that do not exist cannot be written either.
  IniFile nowhere(dir_ + "/missing/folder/Traffic.INI");
  EXPECT_THROW(nowhere.WriteString("S", "K", "1"), IniFileError);
}

// Writing through a symbolic link must keep the link a link and change its target, whose 0640 mode
// stays.
TEST_F(IniFileTest, PermissionsAndSymbolicLinksSurviveTheReplace) {
  Put("[S]\nK=1\n");
  chmod(path_.c_str(), 0640);
  const std::string link = dir_ + "/Link.INI";
  fs::create_symlink(path_, link);
  IniFile ini(link);
  ini.WriteString("S", "K", "2");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(), "[S]\nK=2\n");
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, LineBreaksInNamesOrValuesAreRefused) {
  IniFile ini(path_);
  // A line break in a value, '=' in a key and ']' in a section name are all refused before
  // anything is written, so no file appears.
  EXPECT_THROW(ini.WriteString("S", "K", "a\n[Evil]"), IniFileError);
  EXPECT_THROW(ini.WriteString("S", "a=b", "v"), IniFileError);
  EXPECT_THROW(ini.WriteString("S]", "K", "v"), IniFileError);
  EXPECT_FALSE(fs::exists(path_));
}

// A full disk, played by a file-size limit in a child process: the failed write
// raises and the old file stays whole.
TEST_F(IniFileTest, FullDiskLeavesTheOldFileWhole) {
  const std::string before = "[S]\nK=1\n";
  Put(before);
  // The file size limit is set in a forked child, so it binds only that process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGXFSZ is ignored, so going over the limit makes the write fail with an error instead of
    // killing the child.
    signal(SIGXFSZ, SIG_IGN);
    // The 8-byte old file fits in 64 bytes, but the new content of more than 500 bytes does not.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    IniFile ini(path_);
    try {
      ini.WriteString("S", "K", std::string(500, 'x'));
    } catch (const IniFileError& e) {
      // `_exit` reports through the exit code without running the child's copy of the test
      // framework's shutdown. Code 0 means the expected message was seen.
      _exit(std::string(e.what()) == "Unable to write to " + path_ ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write did not fail, 2: wrong message";
  // The old content must still be whole, and no temporary file may remain.
  EXPECT_EQ(Get(), before);
  EXPECT_EQ(EntriesInDir(), 1u) << "the temporary file must be removed";
}

}  // namespace
