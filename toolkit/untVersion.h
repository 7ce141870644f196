#pragma once
// Version strings compiled into a program file, read back by GetVersionItem.
// A program declares them once:
//   SNT_VERSION_INFO("CompanyName\0Acme\0ProductName\0Traffic\0...");
// The text is a run of key NUL value NUL pairs kept in the ELF section ".sntversion".
// A value that starts with an octal digit needs its own literal, or "\0" swallows it:
//   "FileVersion\0" "1.4.0\0"
#define SNT_VERSION_SECTION ".sntversion"
#define SNT_VERSION_INFO(pairs)                                                     \
  extern "C" __attribute__((section(SNT_VERSION_SECTION), used, aligned(1)))       \
  const char snt_version_info[] = "SNTVER\0" pairs
