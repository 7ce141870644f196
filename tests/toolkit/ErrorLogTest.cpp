/*
 * Tests the error log. It formats one line from a time, a class name and a message, and names the
 * class of a caught exception. An `ErrorLog` with a fixed clock appends lines to its file.
 * `DeliverLogged` runs a callback, logs whatever it throws and turns the throw into a false
 * result. File tests use the `ErrorLogFile` fixture, which gives each test its own folder and
 * removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "toolkit/ErrorLog.h"
#include "toolkit/IniFile.h"
#include "toolkit/Paths.h"

using namespace toolkit;

namespace {

// Reads in binary mode, so the CR LF line ends reach the comparison unchanged.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ErrorLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so tests running at the same time
    // never share a log file.
    dir_ = std::filesystem::temp_directory_path() / ("errorlog_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "Discover.err").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string file_;
};

}  // namespace

TEST(ErrorLogLine, DateTimeLabelsAndCrLf) {
  const DateTime t = EncodeDateTime(2008, 3, 14, 13, 5, 9, 120);
  // The line is the date as mm/dd/yy, then the time with milliseconds after a third colon, then
  // two labelled fields each after two blanks, then CR LF. For example, 13:05:09 and 120 ms
  // becomes "13:05:09:120".
  EXPECT_EQ(FormatErrorLogLine(t, "EIniFileException", "Unable to write to x.INI"),
            "03/14/08, 13:05:09:120,  Error Class: EIniFileException,"
            "  Error Message: Unable to write to x.INI\r\n");
  // Midnight, single-digit fields and a year 2000 date keep their leading zeros.
  EXPECT_EQ(FormatErrorLogLine(EncodeDateTime(2000, 1, 2, 0, 0, 0, 7), "E", ""),
            "01/02/00, 00:00:00:007,  Error Class: E,  Error Message: \r\n");
}

TEST(ErrorLogDescribe, ClassNamesOfCaughtErrors) {
  std::string cls, msg;
  // An `IniFileError` is reported under the class name "EIniFileException". A standard exception
  // is reported by its qualified name. A thrown non-exception value such as 42, and a null
  // pointer, both give "Unknown".
  DescribeError(std::make_exception_ptr(IniFileError("bad ini")), cls, msg);
  EXPECT_EQ(cls, "EIniFileException");
  EXPECT_EQ(msg, "bad ini");
  DescribeError(std::make_exception_ptr(std::out_of_range("index 7")), cls, msg);
  EXPECT_EQ(cls, "std::out_of_range");
  EXPECT_EQ(msg, "index 7");
  DescribeError(std::make_exception_ptr(42), cls, msg);
  EXPECT_EQ(cls, "Unknown");
  DescribeError(nullptr, cls, msg);
  EXPECT_EQ(cls, "Unknown");
}

TEST_F(ErrorLogFile, AppendsAndNeverTruncates) {
  {
    // The existing line must still lead the file after the appends below.
    std::ofstream old(file_, std::ios::binary);
    old << "earlier line\r\n";
  }
  ManualClock clock(EncodeDateTime(2008, 3, 14, 13, 5, 9, 120));
  ErrorLog log(file_, &clock);
  ASSERT_TRUE(log.Append("Exception", "first"));
  // Advancing 1.5 seconds from 13:05:09.120 gives 13:05:10.620 in the second line.
  clock.AdvanceSeconds(1.5);
  ASSERT_TRUE(log.Append(std::make_exception_ptr(std::runtime_error("second"))));
  EXPECT_EQ(ReadAll(file_),
            "earlier line\r\n"
            "03/14/08, 13:05:09:120,  Error Class: Exception,  Error Message: first\r\n"
            "03/14/08, 13:05:10:620,  Error Class: std::runtime_error,  Error Message: second\r\n");
}

TEST_F(ErrorLogFile, CreatesMissingFileAndReportsUnwritable) {
  ErrorLog log(file_);
  EXPECT_TRUE(log.Append("Exception", "x"));
  EXPECT_TRUE(std::filesystem::exists(file_));
  // The folder does not exist, so `Append` reports failure by returning false rather than
  // throwing.
  ErrorLog nowhere((dir_ / "no_such_dir" / "x.err").string());
  EXPECT_FALSE(nowhere.Append("Exception", "lost"));
}

TEST_F(ErrorLogFile, DeliveryErrorsAreLoggedAndSwallowed) {
  ManualClock clock(EncodeDateTime(2026, 12, 16, 9, 0, 0, 0));
  ErrorLog log(file_, &clock);
  // A callback that returns normally passes its result through and logs nothing. Each throwing one
  // yields false and one log line. Both lines carry the same time because the manual clock is not
  // advanced.
  EXPECT_TRUE(DeliverLogged([] { return true; }, log));
  EXPECT_FALSE(DeliverLogged([]() -> bool { throw IniFileError("disk full"); }, log));
  EXPECT_FALSE(DeliverLogged([]() -> bool { throw std::logic_error("bad state"); }, log));
  EXPECT_EQ(ReadAll(file_),
            "12/16/26, 09:00:00:000,  Error Class: EIniFileException,  Error Message: disk full\r\n"
            "12/16/26, 09:00:00:000,  Error Class: std::logic_error,  Error Message: bad state\r\n");
}

TEST(ErrorLogName, DefaultsToProgramPathWithErrExtension) {
  // A default-constructed log takes the program's own path with the extension changed to ".err".
  EXPECT_EQ(ErrorLog().FileName(), ReplaceExtension(ProgramPath(), ".err"));
}
