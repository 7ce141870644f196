#pragma once
// The properties window: every field of one device record as read-only text.
#include <QDialog>

#include "discover/core/DeviceRecord.h"

namespace discover {

class PropertiesWindow : public QDialog {
  Q_OBJECT
 public:
  // Shows a copy of record in twelve rows, one read-only edit each.
  explicit PropertiesWindow(const DeviceRecord& record, QWidget* parent = nullptr);

  const DeviceRecord& Record() const { return record_; }

  // Shows record in a modal window without an owner, centred on centreOn (the screen when
  // null), and destroys the window when it closes.
  static void ShowModal(const DeviceRecord& record, const QWidget* centreOn);

 private:
  DeviceRecord record_;
};

}  // namespace discover
