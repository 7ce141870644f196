/*
 * Carries out the TrafficView calls of the traffic core in the Qt window: sensor rows and captions
 * go to the sensor list model, nodes to the device tree, messages to the log pane. Figures shown
 * in the tree pass through a DeviceTreeBatch child instead of going to the tree directly. What
 * belongs to the window (expiry period, By Entry, silent count, end of ageing, stored receptions)
 * is announced by signals. Sensor numbers are checked against the model's SensorCount before
 * Sensors is indexed.
 */
#include "traffic/TrafficPresenter.h"

#include "traffic/DeviceTree.h"
#include "traffic/DeviceTreeBatch.h"
#include "traffic/LogPane.h"
#include "traffic/SensorListModel.h"
#include "traffic/core/SensorRows.h"

namespace traffic {

TrafficPresenter::TrafficPresenter(const TrafficModel& model, SensorListModel& list, DeviceTree& tree, LogPane& log,
                                   QObject* parent)
    : QObject(parent),
      model_(model),
      list_(list),
      tree_(tree),
      treeBatch_(new DeviceTreeBatch(tree, this)),
      log_(log) {}

void TrafficPresenter::AddLogLine(const std::string& msg) { log_.AddMessage(msg); }

void TrafficPresenter::AddEntryNode(uint8_t entry) {
  AddLogLine("Adding Entry " + std::to_string(entry));
  tree_.AddEntryNode(entry);
}

void TrafficPresenter::AddRepeaterNode(uint8_t repeater) {
  AddLogLine("Adding Repeater " + std::to_string(repeater));
  tree_.AddRepeaterNode(repeater);
}

void TrafficPresenter::AddSensorRow(uint16_t sensor) {
  // Numbers past the model's sensor count are ignored.
  if (sensor >= model_.SensorCount) return;
  const SensorRow row = NewSensorRow(model_.Sensors[sensor], sensor);
  list_.AddRow(row);
  tree_.AddSensorNodes(sensor, row.Caption);
  // The Sensor caption depends on the sensor count, so it is rewritten with each new sensor.
  list_.SetCaption(SensorColumn::Sensor, SensorColumnCaption(model_.SensorCount));
}

void TrafficPresenter::AddSensorEntryNode(uint16_t sensor, uint8_t entry) { tree_.AddSensorEntryNode(sensor, entry); }

void TrafficPresenter::AddSensorRepeaterNode(uint16_t sensor, uint8_t repeater) {
  tree_.AddSensorRepeaterNode(sensor, repeater);
}

void TrafficPresenter::ShowSensor(const SensorShow& show) {
  if (show.Sensor >= model_.SensorCount) return;
  treeBatch_->Note(show);
  // The list re-sorts when the row's new values are shown (coalesced flush).
  const int row = list_.RowOfSensor(show.Sensor);
  // A sensor with no row yet is only noted for the tree.
  if (row >= 0) list_.SetRow(row, ShownSensorRow(model_.Sensors[show.Sensor], show.Sensor, show.Age));
}

void TrafficPresenter::SetCountCaption(uint32_t readCount) { list_.SetReadCount(readCount); }

void TrafficPresenter::SetExpiryPeriod(int milliseconds) { emit expiryPeriodChanged(milliseconds); }

void TrafficPresenter::EnableByEntry() { emit byEntryEnabled(); }

// Nothing to prepare: aged rows are handed over one by one in ShowAge.
void TrafficPresenter::BeginAgeing() {}

void TrafficPresenter::ShowAge(uint16_t sensor, int32_t age, bool runAvgChanged) {
  const int row = list_.RowOfSensor(sensor);
  // Both checks come before the model and the list are indexed.
  if (row < 0 || sensor >= model_.SensorCount) return;
  // Ageing starts from the row's latest values, then the updated row is handed back.
  SensorRow values = list_.LatestRow(row);
  AgeSensorRow(values, model_.Sensors[sensor], age, runAvgChanged);
  list_.AgeRow(row, values);
}

// The aged rows are shown with the next flush, re-sorted only when sorted by Run Avg.
void TrafficPresenter::EndAgeing() { emit ageingEnded(); }

void TrafficPresenter::ShowSilence(const SilenceChange& change) {
  list_.SetSilent(list_.RowOfSensor(change.Sensor), change.Silent);
  emit silentCountChanged(change.SilentCount);
}

void TrafficPresenter::ClearAll() {
  list_.Clear();
  treeBatch_->Clear();
  // After Clear All no sensor is silent, so the window's count goes to zero.
  emit silentCountChanged(0);
}

}  // namespace traffic
