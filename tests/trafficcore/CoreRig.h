#pragma once
// Builders shared by the traffic core tests: packet lines with a valid check value,
// readings, and a core wired to a fresh model, a recording view and a manual clock.
#include <cstdint>
#include <memory>
#include <string>

#include "traffic/core/Decoder.h"
#include "FakeTrafficView.h"
#include "MakeReading.h"
#include "traffic/core/TrafficCore.h"
#include "SealedPacket.h"
#include "toolkit/Clock.h"

// 14 packet bytes as 28 upper-case hex digits; bytes 11..12 get the complemented CRC.
inline std::string PacketHex(uint8_t type, uint64_t serial, bool validCrc = true) {
  uint8_t p[14] = {};
  p[0] = type;
  for (int i = 0; i < 8; ++i) p[1 + i] = static_cast<uint8_t>(serial >> (8 * i));
  return SealedPacketHex(p, validCrc);
}

struct CoreRig {
  std::unique_ptr<traffic::TrafficModel> ModelPtr = traffic::TrafficModel::Create();
  traffic::TrafficModel& Model = *ModelPtr;
  FakeTrafficView View;
  toolkit::ManualClock Clock{45000.0};
  traffic::TrafficCore Core{Model, View, Clock};

  // Applies a reading and returns the sensor's index (65535 when it was not added).
  uint16_t Apply(const traffic::Reading& r) {
    Core.ApplyReading(r);
    return Model.FindSensor(r.SerialNumber).value_or(traffic::NoSensor);
  }
  uint16_t Apply(int64_t serNo, uint8_t entry = 255, char letter = '\0', uint16_t crc = 0x1234) {
    return Apply(MakeReading(serNo, entry, letter, crc));
  }
  const traffic::SensorStats& Stats(uint16_t s) const { return Model.Sensors[s].Stats; }
  void Advance(double seconds) { Clock.AdvanceSeconds(seconds); }
};

// Fills the whole ring at the current time, reception i from serial 1000 + i % sensors,
// without entry point or repeater, and with the view's call recording off meanwhile.
inline void FillRing(CoreRig& rig, int sensors) {
  rig.View.RecordCalls = false;
  for (int i = 0; i < traffic::MaxReads; ++i) rig.Apply(1000 + i % sensors);
  rig.View.RecordCalls = true;
}
