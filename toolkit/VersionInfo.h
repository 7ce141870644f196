#pragma once
// Version strings compiled into a program file, read back by GetVersionItem.
// A program declares them once:
//   SNT_VERSION_INFO("CompanyName\0Acme\0ProductName\0Traffic\0...");
// The text is a run of key NUL value NUL pairs kept in the ELF section ".sntversion".
// A value that starts with an octal digit needs its own literal, or "\0" swallows it:
//   "FileVersion\0" SNT_VERSION "\0"
#include <string>

#include "toolkit/Version.h"

#define SNT_VERSION_SECTION ".sntversion"
#define SNT_VERSION_INFO(pairs)                                                                              \
  extern "C" __attribute__((section(SNT_VERSION_SECTION), used, aligned(1))) const char snt_version_info[] = \
      "SNTVER\0" pairs

namespace toolkit {

constexpr int VersionItemCount = 11;

struct VersionItem {
  const char* Key;      // key in the version strings
  const char* Caption;  // as an about box labels it
};
extern const VersionItem VersionItems[VersionItemCount];

// Value of version item 0..10 compiled into a program file (empty name: this program),
// or "" when the file has none.
std::string GetVersionItem(int item, const std::string& fileName = "");

}  // namespace toolkit
