#pragma once
// What the core tells a monitor without a window: its messages, the expiry period and
// the silence alarm are announced; rows, nodes and captions have nobody to show them to.
#include <QObject>
#include <string>

#include "traffic/core/TrafficView.h"

namespace traffic {

class HeadlessView : public QObject, public TrafficView {
  Q_OBJECT
 public:
  using QObject::QObject;

  void AddLogLine(const std::string& msg) override {
    if (!msg.empty()) emit message(msg);
  }
  void AddEntryNode(uint8_t) override {}
  void AddRepeaterNode(uint8_t) override {}
  void AddSensorRow(uint16_t) override {}
  void AddSensorEntryNode(uint16_t, uint8_t) override {}
  void AddSensorRepeaterNode(uint16_t, uint8_t) override {}
  void ShowSensor(const SensorShow&) override {}
  void SetCountCaption(uint32_t) override {}
  void SetExpiryPeriod(int milliseconds) override { emit expiryPeriodChanged(milliseconds); }
  void EnableByEntry() override {}
  void BeginAgeing() override {}
  void ShowAge(uint16_t, int32_t, bool) override {}
  void EndAgeing() override {}
  void ShowSilence(const SilenceChange& change) override { emit silenceChanged(change); }

 signals:
  void message(const std::string& text);
  void expiryPeriodChanged(int milliseconds);
  void silenceChanged(const traffic::SilenceChange& change);
};

}  // namespace traffic
