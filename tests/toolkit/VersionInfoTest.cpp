/*
 * Checks that the version strings embedded in this test program by SNT_VERSION_INFO can be read
 * back by item index, and that other files, damaged images and out-of-range items give empty
 * strings. BuildElf assembles small ELF images in memory with a null section, a name table and one
 * data section, in either class and either byte order. ReadElfSectionFromImage is called on those
 * images directly. WriteFile also puts them in temporary files so GetVersionItem reads them
 * through the same parser. A final table test pins the order of VersionItems, which gives the item
 * indices used above.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>

#include "toolkit/ElfSection.h"
#include "toolkit/Paths.h"
#include "toolkit/Text.h"
#include "toolkit/VersionInfo.h"

using namespace toolkit;

// Each key and each value ends in a NUL, and the tests read them back by index. "FileVersion\0" is
// a separate literal from "1.4.0" because a \0 followed by a digit in one literal would be read as
// a longer octal escape. Comments has an empty value, and keys such as FileDescription are absent,
// so both kinds of item read back as empty.
SNT_VERSION_INFO(
    "CompanyName\0Sensor Net\0"
    "FileVersion\0"
    "1.4.0\0"
    "Comments\0\0"
    "ProductName\0Toolkit Test\0"
    "Author\0A. Tester\0");

namespace {

std::string ReadAll(const std::string& path) {
  // Binary mode keeps every byte as stored, which matters for the embedded NULs in program images.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The name is appended directly, with no separator added, because testing::TempDir() already ends
// with one.
std::string TempPath(const char* name) { return testing::TempDir() + name; }

// The temporary stream is closed at the end of the statement, so the whole file is on disk before
// the next line reads it.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Item indices follow VersionItems: 0 CompanyName, 1 FileDescription, 2 FileVersion, 7
// ProductName, 9 Comments, 10 Author. An empty or blank second argument means this program itself.
TEST(GetVersionItem, ReadsThisProgramsStrings) {
  EXPECT_EQ(GetVersionItem(7), "Toolkit Test");
  EXPECT_EQ(GetVersionItem(10), "A. Tester");
  EXPECT_EQ(GetVersionItem(0, ""), "Sensor Net");
  EXPECT_EQ(GetVersionItem(2, "  "), "1.4.0");
  EXPECT_EQ(GetVersionItem(7, "  " + ProgramPath() + " "), "Toolkit Test") << "blanks around the name";
  // An empty value and a missing key both come back as an empty string, so callers cannot tell the
  // two apart.
  EXPECT_EQ(GetVersionItem(9), "") << "empty value";
  EXPECT_EQ(GetVersionItem(1), "") << "key not present";
}

TEST(GetVersionItem, NothingFromOtherFilesOrItems) {
  const std::string text = TempPath("not_elf.txt");
  WriteFile(text, "just some text, not a program\n");
  const std::string elfHeaderOnly = TempPath("short.elf");
  // "\x7f" is a separate literal from "ELF" because a hex escape takes every following hex digit,
  // and 'E' is one. The result is an image that stops right after its identification bytes.
  WriteFile(elfHeaderOnly,
            "\x7f"
            "ELF\x02\x01\x01");
  const std::string cases[] = {text, elfHeaderOnly, TempPath("missing.file"), "/", "/proc/self/status"};
  for (const std::string& f : cases) EXPECT_EQ(GetVersionItem(7, f), "") << f;
  // Any index outside 0..VersionItemCount-1 returns an empty string, whether it is too low or too
  // high.
  for (int item : {-1, VersionItemCount, 1000}) EXPECT_EQ(GetVersionItem(item), "") << item;
}

// A minimal ELF image: a null section, the name table and one data section.
std::string BuildElf(bool is64, bool bigEndian, const std::string& sectionName, const std::string& data) {
  // These are the ELF header and section header entry sizes: 64 and 64 bytes for 64-bit images, 52
  // and 40 for 32-bit ones.
  const std::size_t ehSize = is64 ? 64 : 52;
  const std::size_t shEntSize = is64 ? 64 : 40;
  // The explicit length of 11 keeps the embedded NULs. The leading NUL makes offset 0 the empty
  // name, ".shstrtab" starts at offset 1, and sectionName starts at 11. Those are the name offsets
  // passed to section() below.
  const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + '\0';
  const std::size_t namesAt = ehSize;
  const std::size_t dataAt = namesAt + names.size();
  // The layout is header, names, data, then the section headers. For a 32-bit image holding
  // ".sntversion" and a 17-byte payload: names take 23 bytes at 52, data sits at 75, headers start
  // at 92, and the image is 212 bytes.
  const std::size_t shAt = dataAt + data.size();
  // Section 0 is left all zero, so it serves as the null section.
  std::string img(shAt + 3 * shEntSize, '\0');

  // Writes v in width bytes in the image's byte order. For example, width 2 and value 3 give 00 03
  // big-endian and 03 00 little-endian.
  auto put = [&](std::size_t at, uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
      img[at + i] = static_cast<char>((v >> shift) & 0xff);
    }
  };
  img.replace(0, 4,
              "\x7f"
              "ELF");
  // These are the identification bytes for class (2 is 64-bit), data encoding (2 is big-endian)
  // and version 1.
  img[4] = is64 ? 2 : 1;
  img[5] = bigEndian ? 2 : 1;
  img[6] = 1;
  const std::size_t w = is64 ? 8 : 4;
  put(is64 ? 40 : 32, shAt, w);       // section header table
  put(is64 ? 58 : 46, shEntSize, 2);  // entry size
  put(is64 ? 60 : 48, 3, 2);          // three sections
  put(is64 ? 62 : 50, 1, 2);          // names in section 1
  img.replace(namesAt, names.size(), names);
  img.replace(dataAt, data.size(), data);
  // Fills only sh_name, sh_type, sh_offset and sh_size at their positions for the image's class.
  // Every other header field stays zero.
  auto section = [&](int index, uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    const std::size_t at = shAt + index * shEntSize;
    put(at, name, 4);
    put(at + 4, type, 4);
    put(at + (is64 ? 24 : 16), offset, w);
    put(at + (is64 ? 32 : 20), size, w);
  };
  // Type 3 marks the name table as a string table, and type 1 marks the payload section as program
  // data.
  section(1, 1, 3, namesAt, names.size());
  section(2, 11, 1, dataAt, data.size());
  return img;
}

TEST(ReadElfSection, BothClassesAndByteOrders) {
  // The payload is the SNTVER marker followed by key/value pairs. The length is given explicitly
  // because the string contains NULs.
  const std::string payload("SNTVER\0Author\0Me\0", 17);
  for (bool is64 : {false, true}) {
    for (bool big : {false, true}) {
      std::string out;
      EXPECT_TRUE(ReadElfSectionFromImage(BuildElf(is64, big, ".sntversion", payload), ".sntversion", 1024, out))
          << is64 << big;
      EXPECT_EQ(out, payload);
      // A section with another name is not found, and the size limit of 4 below rejects the
      // 17-byte payload.
      EXPECT_FALSE(ReadElfSectionFromImage(BuildElf(is64, big, ".other", payload), ".sntversion", 1024, out));
      EXPECT_FALSE(ReadElfSectionFromImage(BuildElf(is64, big, ".sntversion", payload), ".sntversion", 4, out))
          << "larger than allowed";
    }
  }
  // Read through a file too: the same parser behind GetVersionItem.
  const std::string path = TempPath("tiny32.elf");
  // A 32-bit big-endian image written to disk gives item 10 (Author) as "Me".
  WriteFile(path, BuildElf(false, true, ".sntversion", payload));
  EXPECT_EQ(GetVersionItem(10, path), "Me");
}

// After the SNTVER marker, the reader takes key/value pairs until data runs out or an empty key
// appears. An unterminated pair yields nothing, and the marker may follow other bytes.
TEST(ReadElfSection, DamagedSectionContentsYieldNothingOrOnlyWhatIsThere) {
  struct {
    std::string payload;
    const char* author;
  } const cases[] = {
      {std::string("SNTVER\0Author\0Me", 16), ""},            // value without its NUL
      {std::string("SNTVER\0Author", 13), ""},                // key without value
      {std::string("SNTVER\0\0Author\0Me\0", 18), ""},        // empty key ends the run
      {std::string("junk\0SNTVER\0Author\0Me\0", 22), "Me"},  // marker after other bytes
      {std::string("Author\0Me\0", 10), ""},                  // no marker
      {std::string(), ""},
  };
  const std::string path = TempPath("payload.elf");
  for (const auto& c : cases) {
    // Every case uses a 64-bit little-endian image, so only the payload differs between cases.
    WriteFile(path, BuildElf(true, false, ".sntversion", c.payload));
    EXPECT_EQ(GetVersionItem(10, path), c.author);
  }
}

// Truncated and corrupted copies of a real program file: the reader may fail, but
// never reads outside the bytes it has (the sanitizer build checks that).
TEST(ReadElfSection, SurvivesTruncationAndCorruption) {
  // The test program's own file holds a real .sntversion section, produced by SNT_VERSION_INFO.
  const std::string image = ReadAll(ProgramPath());
  ASSERT_GT(image.size(), 1000u);
  std::string out;
  ASSERT_TRUE(ReadElfSectionFromImage(image, ".sntversion", 1 << 16, out));
  const std::string good = out;

  std::mt19937 rng(99);
  for (int i = 0; i < 300; ++i) {
    // The first 100 lengths (0 to 99) cut the image inside its header, and the rest are random.
    // Whenever a prefix still succeeds, it must give exactly the full section.
    const std::size_t len = i < 100 ? static_cast<std::size_t>(i) : rng() % image.size();
    if (ReadElfSectionFromImage(image.substr(0, len), ".sntversion", 1 << 16, out)) {
      EXPECT_EQ(out, good);
    }
  }
  // Every header byte and the first section headers set to extreme values.
  const std::size_t shoff = static_cast<std::size_t>(*reinterpret_cast<const uint64_t*>(image.data() + 40));
  std::vector<std::size_t> spots;
  for (std::size_t k = 0; k < 64; ++k) spots.push_back(k);
  // Covers up to eight 64-byte section headers, stopping at the end of the file.
  for (std::size_t k = 0; k < 8 * 64 && shoff + k < image.size(); ++k) spots.push_back(shoff + k);
  for (std::size_t at : spots) {
    for (unsigned char v : {0x00, 0x01, 0x7f, 0xff}) {
      std::string bad = image;
      bad[at] = static_cast<char>(v);
      // The result is ignored: these calls only have to return without touching bytes outside the
      // string.
      ReadElfSectionFromImage(bad, ".sntversion", 1 << 16, out);
    }
  }
  // Random multi-byte damage in the section header table.
  for (int i = 0; i < 2000; ++i) {
    std::string bad = image;
    for (int k = 0; k < 8; ++k) {
      // Positions are drawn from shoff up to the last byte of the image.
      const std::size_t at = shoff + rng() % (image.size() - shoff);
      bad[at] = static_cast<char>(rng());
    }
    ReadElfSectionFromImage(bad, ".sntversion", 1 << 16, out);
  }
}

// The index order in this table is the one that GetVersionItem's item numbers rely on.
TEST(VersionTable, KeysAndCaptions) {
  const std::pair<const char*, const char*> expected[VersionItemCount] = {{"CompanyName", "Company Name"},
                                                                          {"FileDescription", "Description"},
                                                                          {"FileVersion", "File Version"},
                                                                          {"InternalName", "Internal Name"},
                                                                          {"LegalCopyright", "Copyright"},
                                                                          {"LegalTradeMarks", "TradeMarks"},
                                                                          {"OriginalFilename", "Original File Name"},
                                                                          {"ProductName", "Product Name"},
                                                                          {"ProductVersion", "Product Version"},
                                                                          {"Comments", "Comments"},
                                                                          {"Author", "Author"}};
  for (int i = 0; i < VersionItemCount; ++i) {
    EXPECT_STREQ(VersionItems[i].Key, expected[i].first) << i;
    EXPECT_STREQ(VersionItems[i].Caption, expected[i].second) << i;
  }
}

}  // namespace
