/*
 * Throttles the device tree's announcements. Note stores a sensor's figures through DeviceTree and
 * arms a single-shot timer, whose timeout runs Flush to have the model announce everything stored.
 */
#include "traffic/DeviceTreeBatch.h"

#include "traffic/DeviceTree.h"
#include "traffic/DeviceTreeModel.h"

namespace traffic {

DeviceTreeBatch::DeviceTreeBatch(DeviceTree& tree, QObject* parent) : QObject(parent), tree_(tree) {
  setObjectName("deviceTreeBatch");
  timer_.setSingleShot(true);
  timer_.setInterval(FlushIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &DeviceTreeBatch::Flush);
}

void DeviceTreeBatch::Note(const SensorShow& show) {
  tree_.NoteSensorNodes(show);
  // A running timer is not restarted, so under a flood the flush comes FlushIntervalMs after the
  // first pending change.
  if (!timer_.isActive() && HasPending()) timer_.start();
}

void DeviceTreeBatch::Flush() {
  timer_.stop();
  tree_.Model().Announce();
}

void DeviceTreeBatch::Clear() {
  timer_.stop();
  tree_.ClearAll();
}

bool DeviceTreeBatch::HasPending() const { return tree_.Model().HasUnannounced(); }

}  // namespace traffic
