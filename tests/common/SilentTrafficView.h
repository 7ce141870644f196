#pragma once
// A traffic view that shows nothing: for fixtures that only need the core to run, and a
// base for views that forward a few calls.
#include <cstdint>
#include <string>

#include "traffic/core/TrafficView.h"

class SilentTrafficView : public traffic::TrafficView {
 public:
  void AddLogLine(const std::string&) override {}
  void AddEntryNode(uint8_t) override {}
  void AddRepeaterNode(uint8_t) override {}
  void AddSensorRow(uint16_t) override {}
  void AddSensorEntryNode(uint16_t, uint8_t) override {}
  void AddSensorRepeaterNode(uint16_t, uint8_t) override {}
  void ShowSensor(const traffic::SensorShow&) override {}
  void SetCountCaption(uint32_t) override {}
  void SetExpiryPeriod(int) override {}
  void EnableByEntry() override {}
  void BeginAgeing() override {}
  void ShowAge(uint16_t, int32_t, bool) override {}
  void EndAgeing() override {}
};
