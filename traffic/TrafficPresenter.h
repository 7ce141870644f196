#pragma once
// Shows what the traffic core tells its view: sensor rows and column captions in the
// sensor list, nodes and figures in the device tree, messages in the log pane. The
// expiry period, the By Entry command and the count of silent sensors belong to the
// window: they are announced.
#include <QObject>
#include <cstdint>
#include <string>

#include "traffic/core/TrafficModel.h"
#include "traffic/core/TrafficView.h"

namespace traffic {

class DeviceTree;
class DeviceTreeBatch;
class LogPane;
class SensorListModel;

class TrafficPresenter : public QObject, public TrafficView {
  Q_OBJECT
 public:
  TrafficPresenter(const TrafficModel& model, SensorListModel& list, DeviceTree& tree, LogPane& log,
                   QObject* parent = nullptr);

  void AddLogLine(const std::string& msg) override;
  void AddEntryNode(uint8_t entry) override;
  void AddRepeaterNode(uint8_t repeater) override;
  void AddSensorRow(uint16_t sensor) override;
  void AddSensorEntryNode(uint16_t sensor, uint8_t entry) override;
  void AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) override;
  void ShowSensor(const SensorShow& show) override;
  void SetCountCaption(uint32_t readCount) override;
  void SetExpiryPeriod(int milliseconds) override;
  void EnableByEntry() override;
  void BeginAgeing() override;
  void ShowAge(uint16_t sensor, int32_t age, bool runAvgChanged) override;
  void EndAgeing() override;
  void ReceptionStored(int32_t read) override { emit receptionStored(read); }
  void ShowSilence(const SilenceChange& change) override;

  // Clear All: the list and the tree lose every sensor; captions and log stay.
  void ClearAll();

 signals:
  void expiryPeriodChanged(int milliseconds);
  void byEntryEnabled();
  // Reception `read` of the ring was just stored and its sensor shown.
  void receptionStored(int32_t read);
  void silentCountChanged(int count);
  // After each tick's ageing pass and silence judgement.
  void ageingEnded();

 private:
  const TrafficModel& model_;
  SensorListModel& list_;
  DeviceTree& tree_;
  DeviceTreeBatch* treeBatch_;  // child: the tree's figures, written once per flush
  LogPane& log_;
};

}  // namespace traffic
