#pragma once
// Reads one named section out of an ELF program file (32 or 64 bit, either byte
// order). The file is untrusted: every offset and size is checked against the file.
#include <cstddef>
#include <string>

namespace toolkit {

// Contents of the section called name, at most maxSize bytes; false when the file is
// missing, not ELF, damaged, has no such section or the section is larger.
bool ReadElfSection(const std::string& fileName, const std::string& name, std::size_t maxSize, std::string& contents);
// The same on an ELF image already in memory.
bool ReadElfSectionFromImage(const std::string& image, const std::string& name, std::size_t maxSize,
                             std::string& contents);

}  // namespace toolkit
