/*
 * Writes one JSON line per line met into text_, which the caller drains. Take hands this object to
 * DecodeLine as its ReadingSink, so a reading reaches ApplyReading. ApplyReading forwards it to
 * the core and appends a "reading" object only if the ring changed. Rejected lines get their
 * object after decoding, and silence objects come from outside through AppendSilence. Every object
 * opens with type and time, adds further keys each with a leading comma, and ends with "}\n".
 */
#include "traffic/core/JsonReport.h"

#include "toolkit/Text.h"
#include "traffic/core/CaptureFormat.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/SensorRows.h"

namespace traffic {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr std::size_t DateTimeSeparatorAt = 10;  // "YYYY-MM-DD" then 'T'

// The leading comma is valid because AppendObjectStart always writes type and time first.
void AppendKey(std::string& out, const char* key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void AppendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

void AppendEntry(std::string& out, uint8_t entry) { out += entry == NoEntry ? "null" : std::to_string(entry); }

void AppendQuotedIsoTime(std::string& out, toolkit::DateTime t) {
  out += '"';
  AppendIsoTime(out, t);
  out += '"';
}

// {"type":"reading","time":"..." and so on: how every object begins.
void AppendObjectStart(std::string& out, const char* type, toolkit::DateTime time) {
  out += "{\"type\":\"";
  out += type;
  out += "\",\"time\":";
  AppendQuotedIsoTime(out, time);
}

void AppendSensorKeys(std::string& out, const SensorRecord& sensor) {
  AppendKey(out, "serial");
  AppendJsonString(out, SerialNumberText(sensor.SerialNumber));
  AppendKey(out, "kind");
  AppendJsonString(out, KindName(sensor.Kind));
  AppendKey(out, "sensor");
  AppendJsonString(out, toolkit::FieldText(sensor.Name, NameLength));
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += HexDigits[byte >> 4];
      out += HexDigits[byte & 0x0F];
    } else if (byte >= 0x80) {
      // Latin-1 to UTF-8: two bytes.
      out += static_cast<char>(0xC0 | (byte >> 6));
      // The low six bits go into the second byte: 0xE9 gives 0xC3 then 0xA9.
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendIsoTime(std::string& out, toolkit::DateTime t) {
  // out may already hold earlier objects, so the separator is found from where this time starts.
  const std::size_t start = out.size();
  AppendCaptureTime(out, t);
  // The capture time's character after the ten-character date is overwritten to form the ISO
  // date-time.
  out[start + DateTimeSeparatorAt] = 'T';
}

JsonReport::JsonReport(TrafficCore& core, const toolkit::Clock& clock) : core_(core), clock_(clock) {}

DecodeResult JsonReport::Take(const std::string& line, const LineOrigin& origin) {
  // origin_ is set only while DecodeLine runs, so AppendReading can name the link; outside Take
  // the link is written empty.
  origin_ = &origin;
  const DecodeResult result = DecodeLine(line, origin, *this);
  origin_ = nullptr;
  // An accepted line already got its object inside ApplyReading.
  if (result != DecodeResult::Accepted) AppendRejected(result, line, origin);
  return result;
}

// The core stores a reading by moving the ring's head or growing its count; a reading
// it did not store (tables full, another entry point chosen) gets no object.
void JsonReport::ApplyReading(const Reading& reading) {
  const TrafficModel& model = core_.Model();
  // Head and count are taken before applying, and model is a reference, so the comparison
  // afterwards sees whether the core stored anything.
  const uint32_t head = model.ReadHead;
  const uint32_t count = model.ReadCount;
  core_.ApplyReading(reading);
  if (model.ReadHead == head && model.ReadCount == count) return;
  // The head after applying is taken as the slot just written.
  AppendReading(reading, static_cast<int32_t>(model.ReadHead));
}

void JsonReport::AppendReading(const Reading& reading, int32_t stored) {
  const TrafficModel& model = core_.Model();
  const ReadRecord& read = model.Reads[stored];
  const SensorRecord& sensor = model.Sensors[read.Sensor];
  // NoRead when this is the sensor's first held reception, which makes "gap" null.
  const int32_t previous = read.PrevInSensor;
  AppendObjectStart(text_, "reading", read.Time);
  AppendSensorKeys(text_, sensor);
  AppendKey(text_, "entry");
  AppendEntry(text_, reading.Entry);
  AppendKey(text_, "entryName");
  AppendJsonString(text_, reading.EntryName);
  AppendKey(text_, "repeater");
  // A zero letter means the reading came without a repeater.
  if (reading.Letter == '\0') {
    text_ += "null";
  } else {
    AppendJsonString(text_, std::string_view(&reading.Letter, 1));
  }
  AppendKey(text_, "crc");
  text_ += std::to_string(reading.Crc);
  AppendKey(text_, "duplicate");
  AppendBool(text_, core_.IsDuplicate(previous, stored));
  AppendKey(text_, "gap");
  // A previous reception at 10:01:05 and this one at 10:02:05 give 60.
  text_ += previous == NoRead ? "null" : std::to_string(toolkit::SecondsDiff(model.Reads[previous].Time, read.Time));
  AppendKey(text_, "link");
  AppendJsonString(text_, origin_ ? origin_->Name : std::string());
  text_ += "}\n";
}

void JsonReport::AppendSilence(const SilenceChange& change) {
  const SensorRecord& sensor = core_.Model().Sensors[change.Sensor];
  // Silence objects carry the clock's time, not a reception time.
  AppendObjectStart(text_, change.Silent ? "silent" : "heard", clock_.Now());
  AppendSensorKeys(text_, sensor);
  AppendKey(text_, "lastHeard");
  AppendQuotedIsoTime(text_, change.LastHeard);
  AppendKey(text_, "silentSec");
  text_ += std::to_string(change.SilentSec);
  AppendKey(text_, "averageGap");
  text_ += RunAvgText(change.AverageGap);
  text_ += "}\n";
}

void JsonReport::AppendRejected(DecodeResult why, const std::string& line, const LineOrigin& origin) {
  AppendObjectStart(text_, "rejected", clock_.Now());
  AppendKey(text_, "reason");
  // Every result other than CheckFailed is reported as "malformed".
  text_ += why == DecodeResult::CheckFailed ? "\"check\"" : "\"malformed\"";
  AppendKey(text_, "link");
  AppendJsonString(text_, origin.Name);
  AppendKey(text_, "entry");
  AppendEntry(text_, origin.Entry);
  AppendKey(text_, "line");
  AppendJsonString(text_, line);
  text_ += "}\n";
}

}  // namespace traffic
