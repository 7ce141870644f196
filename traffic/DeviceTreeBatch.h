#pragma once
// The device tree's figures, announced at most once per FlushIntervalMs. Under a flood a
// sensor is shown many times between two paints; its figures are stored as they come
// (cheap numbers) and the view is told once per flush, so that after a flush the tree
// shows what it would show had every reading been shown at once.
#include <QObject>
#include <QTimer>

#include "traffic/core/TrafficView.h"

namespace traffic {

class DeviceTree;

class DeviceTreeBatch : public QObject {
  Q_OBJECT
 public:
  static constexpr int FlushIntervalMs = 50;

  explicit DeviceTreeBatch(DeviceTree& tree, QObject* parent = nullptr);

  // What DeviceTree::ShowSensorNodes would show now, announced at the next flush.
  void Note(const SensorShow& show);
  // Announces everything pending now.
  void Flush();
  // Clear All: the nodes go, and nothing pending for them stays.
  void Clear();
  bool HasPending() const;

 private:
  DeviceTree& tree_;
  QTimer timer_;
};

}  // namespace traffic
