#pragma once
// The window's part of the traffic view that feeds the device tree: tree calls go to the
// tree, the rest is dropped. Without a tree (null) every call is dropped.
#include <cstdint>

#include "traffic/DeviceTree.h"
#include "traffic/core/TrafficCore.h"
#include "SilentTrafficView.h"
#include "traffic/core/SensorKinds.h"

class DeviceTreeView : public SilentTrafficView {
 public:
  DeviceTreeView(traffic::DeviceTree* tree, const traffic::TrafficModel& model) : tree_(tree), model_(model) {}
  void AddEntryNode(uint8_t e) override {
    if (tree_) tree_->AddEntryNode(e);
  }
  void AddRepeaterNode(uint8_t r) override {
    if (tree_) tree_->AddRepeaterNode(r);
  }
  void AddSensorRow(uint16_t s) override {
    if (tree_) tree_->AddSensorNodes(s, traffic::DisplayName(model_.Sensors[s]));
  }
  void AddSensorEntryNode(uint16_t s, uint8_t e) override {
    if (tree_) tree_->AddSensorEntryNode(s, e);
  }
  void AddSensorRepeaterNode(uint16_t s, uint8_t r) override {
    if (tree_) tree_->AddSensorRepeaterNode(s, r);
  }
  void ShowSensor(const traffic::SensorShow& show) override {
    if (tree_) tree_->ShowSensorNodes(show);
  }

 private:
  traffic::DeviceTree* tree_;
  const traffic::TrafficModel& model_;
};
