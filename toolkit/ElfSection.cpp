/*
 * Finds one named section in an ELF image, read from a file or from memory, and copies its bytes
 * out. Both sources sit behind TByteSource, whose Read refuses any range past the end. TElfReader
 * reads the identification bytes to pick a TLayout and byte order, reads the file header, then
 * walks the section headers and looks each name up in the section-name table. Any failed read or
 * out-of-range header value makes the whole lookup return false.
 */
#include "toolkit/ElfSection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace toolkit {

namespace {

// ELF identification bytes and the header fields read here.
constexpr unsigned char ElfMagic[4] = {0x7f, 'E', 'L', 'F'};
constexpr int EiClass = 4;  // 1 = 32 bit, 2 = 64 bit
constexpr int EiData = 5;   // 1 = little endian, 2 = big endian
constexpr unsigned ElfClass32 = 1;
constexpr unsigned ElfClass64 = 2;
constexpr unsigned ElfDataLsb = 1;
constexpr unsigned ElfDataMsb = 2;
constexpr uint32_t SectionTypeNoBits = 8;          // SHT_NOBITS: no bytes in the file
constexpr uint32_t SectionIndexExtended = 0xffff;  // SHN_XINDEX: real index in section 0
constexpr uint64_t MaxSectionCount = 0x10000;      // more is a damaged file here
constexpr std::size_t MaxNameTable = 1 << 20;      // section-name table cap

// One source of bytes that refuses any read outside [0, size).
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual uint64_t Size() const = 0;
  bool Read(uint64_t offset, std::size_t count, void* out) const {
    // Written as a subtraction so that offset plus count cannot wrap: with Size() 100, offset 90
    // and count 20, 20 > 10 and the read is refused.
    if (offset > Size() || count > Size() - offset) return false;
    return ReadRaw(offset, count, out);
  }

 protected:
  virtual bool ReadRaw(uint64_t offset, std::size_t count, void* out) const = 0;
};

class TFileSource : public TByteSource {
 public:
  explicit TFileSource(const std::string& fileName) {
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A missing file, a failed fstat or anything but a regular file leaves size_ at 0, so every
    // read of one byte or more is refused.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
  }
  ~TFileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  uint64_t Size() const override { return size_; }

 protected:
  bool ReadRaw(uint64_t offset, std::size_t count, void* out) const override {
    auto* p = static_cast<char*>(out);
    while (count > 0) {
      // pread may return fewer bytes than asked for; the loop goes on from where it stopped.
      ssize_t n = ::pread(fd_, p, count, static_cast<off_t>(offset));
      if (n <= 0) return false;  // error or the file shrank under us
      p += n;
      offset += static_cast<uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

class TImageSource : public TByteSource {
 public:
  explicit TImageSource(const std::string& image) : image_(image) {}
  uint64_t Size() const override { return image_.size(); }

 protected:
  bool ReadRaw(uint64_t offset, std::size_t count, void* out) const override {
    if (count > 0) std::memcpy(out, image_.data() + offset, count);
    return true;
  }

 private:
  // Only a reference: the image must outlive the source, as it does inside
  // ReadElfSectionFromImage.
  const std::string& image_;
};

// Integers of the file's byte order out of a header already read.
class TFields {
 public:
  TFields(const unsigned char* p, std::size_t size, bool bigEndian) : p_(p), size_(size), big_(bigEndian) {}
  uint64_t Get(std::size_t offset, std::size_t width) const {
    // Fields outside the buffer read as 0 instead of reading past its end.
    if (offset > size_ || width > size_ - offset) return 0;
    uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Little endian takes the bytes from last to first, so the bytes 0x34 0x12 at width 2 give
      // 0x1234, and 0x3412 in big endian.
      std::size_t k = big_ ? i : width - 1 - i;
      v = (v << 8) | p_[offset + k];
    }
    return v;
  }

 private:
  const unsigned char* p_;
  std::size_t size_;
  bool big_;
};

// Where the fields sit in the file header and in one section header.
struct TLayout {
  std::size_t headerSize;
  std::size_t shoff, shoffWidth, shentsize, shnum, shstrndx;
  std::size_t entrySize;  // smallest section header
  std::size_t name, type, offset, size, link, wordWidth;
};

constexpr TLayout Layout32 = {52, 32, 4, 46, 48, 50, 40, 0, 4, 16, 20, 24, 4};
constexpr TLayout Layout64 = {64, 40, 8, 58, 60, 62, 64, 0, 4, 24, 32, 40, 8};

struct TSection {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
};

class TElfReader {
 public:
  explicit TElfReader(const TByteSource& src) : src_(src) {}

  bool Find(const std::string& wanted, std::size_t maxSize, std::string& contents) {
    if (!ReadHeader()) return false;
    TSection names;
    if (!ReadSection(nameIndex_, names) || names.type == SectionTypeNoBits) return false;
    if (names.size > MaxNameTable) return false;
    std::string table(static_cast<std::size_t>(names.size), '\0');
    if (!src_.Read(names.offset, table.size(), table.data())) return false;
    // Index 0 is the reserved null section header, so the search starts at 1. The first section
    // with the wanted name decides: a NOBITS or oversized match ends the search with false rather
    // than trying later ones.
    for (uint64_t i = 1; i < count_; ++i) {
      TSection s;
      if (!ReadSection(i, s)) return false;
      if (!NameIs(table, s.name, wanted)) continue;
      if (s.type == SectionTypeNoBits || s.size > maxSize) return false;
      contents.assign(static_cast<std::size_t>(s.size), '\0');
      return src_.Read(s.offset, contents.size(), contents.data());
    }
    return false;
  }

 private:
  bool ReadHeader() {
    unsigned char ident[16];
    if (!src_.Read(0, sizeof ident, ident) || std::memcmp(ident, ElfMagic, 4) != 0) return false;
    if (ident[EiClass] == ElfClass32)
      layout_ = &Layout32;
    else if (ident[EiClass] == ElfClass64)
      layout_ = &Layout64;
    else
      return false;
    if (ident[EiData] != ElfDataLsb && ident[EiData] != ElfDataMsb) return false;
    big_ = ident[EiData] == ElfDataMsb;

    // headerSize is at most 64 in both layouts, so hdr always holds it; the same bound covers buf
    // in ReadSection.
    unsigned char hdr[64];
    if (!src_.Read(0, layout_->headerSize, hdr)) return false;
    TFields f(hdr, layout_->headerSize, big_);
    shoff_ = f.Get(layout_->shoff, layout_->shoffWidth);
    entSize_ = f.Get(layout_->shentsize, 2);
    count_ = f.Get(layout_->shnum, 2);
    nameIndex_ = f.Get(layout_->shstrndx, 2);
    // A section header smaller than the layout's would make ReadSection read past its entry; a
    // larger one is accepted and its tail ignored.
    if (shoff_ == 0 || entSize_ < layout_->entrySize) return false;

    // Many sections: the real count and name-table index live in section 0.
    if (count_ == 0 || nameIndex_ == SectionIndexExtended) {
      TSection zero;
      // count_ is set to 1 first so that the index check in ReadSection lets section 0 be read
      // before the real count is known.
      count_ = 1;
      if (!ReadSection(0, zero)) return false;
      // A header count of 0 means the real count is section 0's size field; a nonzero count is
      // kept.
      count_ = f.Get(layout_->shnum, 2) == 0 ? zero.size : f.Get(layout_->shnum, 2);
      if (nameIndex_ == SectionIndexExtended) nameIndex_ = zero.link;
    }
    // The count cap keeps index * entSize_ small, and nameIndex_ < count_ lets Find read the name
    // table through ReadSection.
    return count_ > 0 && count_ <= MaxSectionCount && nameIndex_ < count_;
  }

  bool ReadSection(uint64_t index, TSection& s) const {
    if (index >= count_) return false;
    unsigned char buf[64];
    const uint64_t at = shoff_ + index * entSize_;  // no overflow: both bounded above
    // at < shoff_ catches a sum that wrapped past 2^64.
    if (at < shoff_ || !src_.Read(at, layout_->entrySize, buf)) return false;
    TFields f(buf, layout_->entrySize, big_);
    const std::size_t w = layout_->wordWidth;
    s.name = static_cast<uint32_t>(f.Get(layout_->name, 4));
    s.type = static_cast<uint32_t>(f.Get(layout_->type, 4));
    s.offset = f.Get(layout_->offset, w);
    s.size = f.Get(layout_->size, w);
    s.link = static_cast<uint32_t>(f.Get(layout_->link, 4));
    return true;
  }

  static bool NameIs(const std::string& table, uint32_t at, const std::string& wanted) {
    if (at >= table.size()) return false;
    // The name must end with a NUL inside the table; a name that runs to the table's end is not
    // matched.
    const std::size_t end = table.find('\0', at);
    if (end == std::string::npos) return false;
    return table.compare(at, end - at, wanted) == 0;
  }

  const TByteSource& src_;
  const TLayout* layout_ = nullptr;
  bool big_ = false;
  uint64_t shoff_ = 0;
  uint64_t entSize_ = 0;
  uint64_t count_ = 0;
  uint64_t nameIndex_ = 0;
};

}  // namespace

// Each call builds a fresh source and reader, so no state carries over between lookups.
bool ReadElfSection(const std::string& fileName, const std::string& name, std::size_t maxSize, std::string& contents) {
  TFileSource src(fileName);
  return TElfReader(src).Find(name, maxSize, contents);
}

bool ReadElfSectionFromImage(const std::string& image, const std::string& name, std::size_t maxSize,
                             std::string& contents) {
  TImageSource src(image);
  return TElfReader(src).Find(name, maxSize, contents);
}

}  // namespace toolkit
