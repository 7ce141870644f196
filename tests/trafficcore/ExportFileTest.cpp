// The export file, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "traffic/core/ExportFile.h"
#include "toolkit/Text.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"

using namespace traffic;

namespace {
// This fixed time formats as 03/05/24 14:07:09 in the Last Activity column.
const toolkit::DateTime Heard = toolkit::EncodeDateTime(2024, 3, 5, 14, 7, 9);
const char* const AllHeader =
    "Serial Number,Name,Kind,Last Activity,Total Count,Duplicate Count,Running Average,"
    "Maximum Gap,Minimum Gap";

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { m = TrafficModel::Create(); }

  SensorRecord& Sensor(int64_t serNo, uint8_t kind, const char* name, SensorStats stats) {
    // Sensors are appended at SensorCount, so the export sees them in call order. strncpy leaves
    // Name without a terminator when the name fills the array.
    SensorRecord& s = m->Sensors[m->SensorCount++];
    s = SensorRecord{};
    s.SerialNumber = serNo;
    s.Kind = kind;
    std::strncpy(s.Name, name, sizeof s.Name);
    s.Stats = stats;
    return s;
  }

  // A sensor heard twice 30 s apart.
  SensorRecord& HeardTwice(int64_t serNo, const char* name) {
    // Kind 10 is exported as Temperature. The last three members are the figures exported as
    // Running Average, Maximum Gap and Minimum Gap (30, 30, 30).
    return Sensor(serNo, 10, name, {Heard, 2, 0, 30.0f, 30.0f, 30, 30});
  }

  std::string Export(const ExportFields& fields) {
    const std::string path = TempPath();
    ExportToFile(path, *m, fields);
    // The file is read in binary so the CRLF line ends are compared byte for byte. The file is
    // removed before returning.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    return text.str();
  }

  static std::string TempPath() {
    // The process id in the name keeps parallel test processes from sharing one file.
    return (std::filesystem::temp_directory_path() / ("export_test_" + std::to_string(::getpid()) + ".csv")).string();
  }

  std::unique_ptr<TrafficModel> m;
};

ExportFields Only(std::initializer_list<ExportField> ticked) {
  // Every field starts unticked, so only the listed ones are exported.
  ExportFields f{};
  for (ExportField t : ticked) f[FieldIndex(t)] = true;
  return f;
}

// Records every line; throws on line number failAt (0-based).
class FailingSink : public ExportSink {
 public:
  explicit FailingSink(int failAt) : failAt_(failAt) {}
  void WriteLine(const std::string& line) override {
    // The throw happens before recording, so lines holds exactly failAt lines.
    if (static_cast<int>(lines.size()) == failAt_) throw toolkit::Error("disk full");
    lines.push_back(line);
  }
  std::vector<std::string> lines;

 private:
  int failAt_;
};
}  // namespace

TEST(FormatGeneralFloat, FifteenDigitsOfTheWidenedValue) {
  struct Case {
    float value;
    const char* want;
  };
  // The float is widened to double and printed with 15 significant digits. Fixed notation is used
  // down to 0.00001 and E notation below it. Negative zero prints 0, and infinities and NaN print
  // in upper case. 1e20f is 100000002004087734272 as a double, which rounds to 100000002004088
  // followed by six zeros.
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {30.0f, "30"},
      {12.5f, "12.5"},
      {0.5f, "0.5"},
      {-2.75f, "-2.75"},
      {5.0f / 3.0f, "1.66666662693024"},
      {0.1f, "0.100000001490116"},
      {65535.0f, "65535"},
      {123456789.0f, "123456792"},       // the nearest float, in full
      {1e20f, "100000002004088000000"},  // 15 digits, then zeros
      {2e-5f, "0.0000199999994947575"},  // fixed from 0.00001 up
      {1e-5f, "9.99999974737875E-6"},    // the float lies just below 0.00001
      {1.5e-7f, "1.50000005305628E-7"},
      {-1e-6f, "-9.99999997475243E-7"},
      {std::numeric_limits<float>::denorm_min(), "1.40129846432482E-45"},
      {std::numeric_limits<float>::infinity(), "INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGeneralFloat(c.value), c.want) << c.want;
}

TEST_F(ExportTest, AllFieldsNamedSensorHeardTwiceThirtySecondsApart) {
  HeardTwice(0x1234, "Tank");
  // Text fields are quoted, numbers are bare, the serial is 16 hex digits, and each line ends in
  // CRLF.
  EXPECT_EQ(Export(AllExportFields()),
            std::string(AllHeader) + "\r\n" +
                "\"0000000000001234\",\"Tank\",\"Temperature\",\"03/05/24 14:07:09\",2,0,30,30,30\r\n");
}

TEST_F(ExportTest, TwoFieldsTicked) {
  HeardTwice(1, "Tank");
  HeardTwice(2, "Boiler");
  EXPECT_EQ(Export(Only({ExportField::Name, ExportField::TotalCount})),
            "Name,Total Count\r\n\"Tank\",2\r\n\"Boiler\",2\r\n");
  EXPECT_EQ(Export(Only({ExportField::MinimumGap})), "Minimum Gap\r\n30\r\n30\r\n");
}

TEST_F(ExportTest, UnnamedExpiredAndQuotedSensors) {
  // Serial -1 prints as its two's-complement hex, and an empty name still gets quotes.
  Sensor(-1, 0, "", {Heard, 1, 0, 0.0f, 12.5f, 0, 0});
  // all readings expired: the last recompute's counts, the date of toolkit::NeverTime
  Sensor(0x7C00000000000001, 23, "Gone", {toolkit::NeverTime, 0, 0, 0.0f, 0.0f, 0, 65535});
  // The embedded quotes are doubled inside the quoted name.
  Sensor(3, 2, "Tank \"B\"", {Heard, 3, 1, 5.0f / 3, 5.0f / 3, 2, 1});
  EXPECT_EQ(Export(AllExportFields()),
            std::string(AllHeader) + "\r\n" +
                "\"FFFFFFFFFFFFFFFF\",\"\",\"Unknown\",\"03/05/24 14:07:09\",1,0,12.5,0,0\r\n"
                "\"7C00000000000001\",\"Gone\",\"RepeaterII\",\"08/13/72 00:00:00\",0,0,0,0,65535\r\n"
                "\"0000000000000003\",\"Tank \"\"B\"\"\",\"DualCounter\",\"03/05/24 14:07:09\",3,1,"
                "1.66666662693024,2,1\r\n");
}

TEST_F(ExportTest, EmptyTableGivesTheHeaderOnly) {
  EXPECT_EQ(Export(AllExportFields()), std::string(AllHeader) + "\r\n");
}

TEST_F(ExportTest, TableOrderWhateverTheSerialNumbers) {
  HeardTwice(9, "Zulu");
  HeardTwice(1, "Alpha");
  HeardTwice(5, "Mike");
  // Rows follow table order, not serial order.
  EXPECT_EQ(Export(Only({ExportField::SerialNumber})),
            "Serial Number\r\n\"0000000000000009\"\r\n\"0000000000000001\"\r\n\"0000000000000005\"\r\n");
}

TEST_F(ExportTest, NameOfThirtyThreeCharactersHasNoTerminator) {
  SensorRecord& s = HeardTwice(1, "");
  // All 33 bytes are 'n' with no terminator, so the exporter must stop at the array's size.
  std::memset(s.Name, 'n', sizeof s.Name);
  EXPECT_EQ(Export(Only({ExportField::Name, ExportField::Kind})),
            "Name,Kind\r\n\"" + std::string(33, 'n') + "\",\"Temperature\"\r\n");
}

TEST_F(ExportTest, FailureKeepsTheLinesWrittenBefore) {
  HeardTwice(1, "Tank");
  HeardTwice(2, "Boiler");
  // The header and the first row are written, and the third line throws.
  FailingSink sink(2);
  // The error passes out of WriteExport without being caught, and the lines already written stay
  // written.
  EXPECT_THROW(WriteExport(sink, *m, Only({ExportField::Name})), toolkit::Error);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"Name", "\"Tank\""}));
}

TEST_F(ExportTest, FileErrorsNameTheFileAndWhatFailed) {
  HeardTwice(1, "Tank");
  const std::string missing = "/nonexistent-folder/out.csv";
  try {
    ExportToFile(missing, *m, AllExportFields());
    FAIL() << "no error for a missing folder";
  } catch (const toolkit::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Unable to create export file " + missing), std::string::npos) << e.what();
  }
  // /dev/full opens without error but fails every write, which separates a write failure from a
  // create failure.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    ExportToFile("/dev/full", *m, AllExportFields());
    FAIL() << "no error for a full device";
  } catch (const toolkit::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Unable to write to export file /dev/full"), std::string::npos) << e.what();
  }
}
