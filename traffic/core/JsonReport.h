#pragma once
// A machine-readable account of a run: one JSON object per line for every line met.
// An accepted reading, after the core applied it:
//   {"type":"reading","time":"2026-06-14T10:02:05.031","serial":"0000000010345678",
//    "kind":"DualCounter","sensor":"Tank 1","entry":3,"entryName":"Lobby",
//    "repeater":"c","crc":17456,"duplicate":false,"gap":60,"link":"Local"}
// ("entry" and "repeater" null without one, "gap" in seconds and null for a sensor's
// first held reception); a rejected line:
//   {"type":"rejected","time":"...","reason":"malformed","link":"Local","entry":254,
//    "line":"..."}
// with the reason "malformed" (no packet) or "check" (the CRC failed); a sensor that
// went silent, and one heard again (just before its reading):
//   {"type":"silent","time":"...","serial":"...","kind":"...","sensor":"Tank 1",
//    "lastHeard":"...","silentSec":181,"averageGap":60}
//   {"type":"heard","time":"...","serial":"...","kind":"...","sensor":"Tank 1",
//    "lastHeard":"...","silentSec":400,"averageGap":60}
// ("lastHeard" the last reception before the silence). Times are local;
// texts are bytes of a single-byte code page, written as their Latin-1 characters.
#include <string>
#include <string_view>

#include "toolkit/Clock.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/TrafficCore.h"

namespace traffic {

// text as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);
// "YYYY-MM-DDTHH:MM:SS.mmm"
void AppendIsoTime(std::string& out, toolkit::DateTime t);

class JsonReport : public ReadingSink {
 public:
  JsonReport(TrafficCore& core, const toolkit::Clock& clock);

  // Decodes line as the monitor does, has the core apply a reading, and appends the
  // line's object to Text().
  DecodeResult Take(const std::string& line, const LineOrigin& origin);
  // The silence alarm's object for change.
  void AppendSilence(const SilenceChange& change);
  // What is not yet written out; the caller writes it and clears it.
  std::string& Text() { return text_; }

 private:
  void ApplyReading(const Reading& reading) override;
  void AppendReading(const Reading& reading, int32_t stored);
  void AppendRejected(DecodeResult why, const std::string& line, const LineOrigin& origin);

  TrafficCore& core_;
  const toolkit::Clock& clock_;
  const LineOrigin* origin_ = nullptr;  // of the line being taken
  std::string text_;
};

}  // namespace traffic
