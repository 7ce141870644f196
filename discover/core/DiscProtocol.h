#pragma once
// The discovery protocol: request bytes, the reply acceptance rule, the reply
// text, the "DISC" document -> TDeviceRec conversion, the device type and mode
// tables, and IPv4 number <-> dotted text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TParserXml;

constexpr uint16_t DefaultDiscPort = 6767;

// Discovery modes; the code is what the settings and the pass use.
enum TDiscMode : uint8_t {
  dmBroadcast = 0,
  dmMulticast = 1,
  dmScanSubnet = 2,
  dmScanRange = 3,
  dmScanList = 4,
};
constexpr int DiscModeCount = 5;
extern const char* const DiscModeNames[DiscModeCount];

constexpr char BroadcastAddress[] = "255.255.255.255";
constexpr char MulticastGroup[] = "224.255.255.255";

// Request, 6 bytes:
//   C3 3C 00 00 SS SS   magic C3 3C, 00, 00 = request, SeqNo high byte first
constexpr std::size_t DiscRequestSize = 6;
using TDiscRequest = std::array<uint8_t, DiscRequestSize>;
TDiscRequest MakeDiscRequest(uint16_t seqNo);

// Reply: C3 3C 00 01 <text up to the end or the first NUL>. Devices are lax
// about the magic: byte 3 must be 1 and one of bytes 0..2 must match.
constexpr std::size_t DiscHeaderSize = 4;
bool IsDiscReply(const uint8_t* data, std::size_t size);

// The reply text is held like the devices' own 2048-byte buffer: longer texts are cut.
constexpr std::size_t MaxReplyText = 2047;
// Bytes after the header up to the first NUL, at most MaxReplyText; "" for a short datagram.
std::string DiscReplyText(const uint8_t* data, std::size_t size);

// Fixed-width text fields: at most their width, NUL-terminated when shorter.
constexpr std::size_t IPWidth = 16;
constexpr std::size_t IDWidth = 30;
constexpr std::size_t MacWidth = 30;
constexpr std::size_t VerWidth = 6;

struct TDeviceRec {
  uint8_t DevType = 0;
  char IP[IPWidth] = {};
  char RemoteIP[IPWidth] = {};
  int32_t RemoteUDPPort = 0;
  char ID[IDWidth] = {};
  int32_t NoSens = 0;
  int32_t CmdP = 0;
  int32_t HP = 0;
  int32_t UDPP = 0;
  char Mac[MacWidth] = {};
  char Loc = ' ';
  char Ver[VerWidth] = {' '};
};

// Device type codes 0..5 with their list abbreviation and full name.
constexpr int DevTypeCount = 6;
extern const char* const DevTypeAbbrev[DevTypeCount];
extern const char* const DevTypeName[DevTypeCount];
// Code for a "Type" text, or current when the text names no type.
uint8_t DevTypeFromText(const std::string& text, uint8_t current);
// Abbreviation / full name of a code; code 0's for codes out of range.
const char* DevTypeAbbrevOf(uint8_t code);
const char* DevTypeNameOf(uint8_t code);

// Applies one child of "DISC" (exact-case name) to rec; unknown names are ignored.
void ApplyDiscChild(TDeviceRec& rec, const std::string& name, const std::string& text);

// Parses text with parser; true and rec filled when the document element is
// "DISC". rec starts from its initial values plus the sender's address and port.
bool ParseDiscReply(TParserXml& parser, const std::string& text, const std::string& remoteIP,
                    int32_t remotePort, TDeviceRec& rec);

// Dotted decimal text of an address, first octet from the most significant byte.
std::string IPv4ToStr(uint32_t address);
// Address text -> number: parts split at '.', "0x" hex, leading-0 octal or
// decimal; fewer than four parts: the last fills the remaining bytes; each part
// cut to the bytes it fills. 0 for a text with a part that is not a number.
uint32_t StrToIPv4(const std::string& text);
