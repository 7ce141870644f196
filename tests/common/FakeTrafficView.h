/*
 * Records every call the core makes on the traffic view in public fields that a test reads
 * afterwards. Structure calls become strings in Calls, and shows are kept both in call order and
 * as the last one per sensor. Ageing calls collect into Ages between BeginAgeing and EndAgeing.
 * RecordCalls gates only Calls and Shows, while the counters, Log, LastShow, Ages and Silences
 * keep filling. Clear empties the lists but leaves the counters and settings as they are.
 */
#pragma once
// Recording stand-in for the traffic window: every call the core makes lands here.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "traffic/core/TrafficView.h"

class FakeTrafficView : public traffic::TrafficView {
 public:
  // The arguments of one ShowAge call.
  struct AgeCall {
    uint16_t Sensor;
    int32_t Age;
    bool RunAvgChanged;
  };

  // Off for long runs: only counters, the log and the last show per sensor are kept.
  bool RecordCalls = true;

  std::vector<std::string> Log;    // messages, oldest first
  std::vector<std::string> Calls;  // "AddEntryNode 0", "ShowSensor 3 255 0", ...
  std::vector<traffic::SensorShow> Shows;
  std::map<uint16_t, traffic::SensorShow> LastShow;
  std::vector<AgeCall> Ages;                     // of the latest ageing pass
  std::vector<traffic::SilenceChange> Silences;  // every change, oldest first
  uint32_t CountCaption = 0;
  // The value of the latest SetExpiryPeriod call, or 1000 until one comes.
  int ExpiryPeriod = 1000;
  // Counts EnableByEntry calls, so a test can tell one call from several.
  int ByEntryEnabled = 0;
  int AgeingPasses = 0;
  bool InAgeing = false;
  // Counts every ShowSensor call, whether RecordCalls is on or off.
  long ShowCount = 0;

  void AddLogLine(const std::string& msg) override { Log.push_back(msg); }
  void AddEntryNode(uint8_t entry) override { Record("AddEntryNode " + std::to_string(entry)); }
  void AddRepeaterNode(uint8_t repeater) override { Record("AddRepeaterNode " + std::to_string(repeater)); }
  void AddSensorRow(uint16_t sensor) override { Record("AddSensorRow " + std::to_string(sensor)); }
  void AddSensorEntryNode(uint16_t sensor, uint8_t entry) override {
    Record("AddSensorEntryNode " + std::to_string(sensor) + " " + std::to_string(entry));
  }
  void AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) override {
    Record("AddSensorRepeaterNode " + std::to_string(sensor) + " " + std::to_string(repeater));
  }
  void ShowSensor(const traffic::SensorShow& show) override {
    // The count and LastShow are updated before the RecordCalls check, so long runs still see
    // them.
    ++ShowCount;
    LastShow[show.Sensor] = show;
    if (!RecordCalls) return;
    Shows.push_back(show);
    Record("ShowSensor " + std::to_string(show.Sensor) + " " + std::to_string(show.Repeater) + " " +
           std::to_string(show.Entry));
  }
  void SetCountCaption(uint32_t readCount) override { CountCaption = readCount; }
  void SetExpiryPeriod(int milliseconds) override { ExpiryPeriod = milliseconds; }
  void EnableByEntry() override { ++ByEntryEnabled; }
  void BeginAgeing() override {
    // Emptied at the start of each pass, so Ages never mixes two passes.
    Ages.clear();
    InAgeing = true;
  }
  void ShowAge(uint16_t sensor, int32_t age, bool runAvgChanged) override {
    Ages.push_back({sensor, age, runAvgChanged});
  }
  void EndAgeing() override {
    InAgeing = false;
    ++AgeingPasses;
  }
  void ShowSilence(const traffic::SilenceChange& change) override { Silences.push_back(change); }

  // The counters, ExpiryPeriod and InAgeing keep their values.
  void Clear() {
    Log.clear();
    Calls.clear();
    Shows.clear();
    LastShow.clear();
    Ages.clear();
    Silences.clear();
  }

 private:
  // Every structure call passes through here, so RecordCalls alone decides whether Calls grows.
  void Record(const std::string& call) {
    if (RecordCalls) Calls.push_back(call);
  }
};
