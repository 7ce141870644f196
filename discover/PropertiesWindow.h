#pragma once
// The properties window: every field of one device record as read-only text.
#include <QDialog>
#include <array>

#include "discover/core/DeviceTexts.h"

class QLineEdit;
class QPushButton;
class QGroupBox;

namespace discover {

class TfrmProperties : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProperties(QWidget* parent = nullptr);

  QGroupBox* GroupBox = nullptr;
  QLineEdit* edType = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edId = nullptr;
  QLineEdit* edIPAddr = nullptr;
  QLineEdit* edRemoteIPAddr = nullptr;
  QLineEdit* edCmdPort = nullptr;
  QLineEdit* edHttpPort = nullptr;
  QLineEdit* edUDPPort = nullptr;
  QLineEdit* edRemoteUDPPort = nullptr;
  QLineEdit* edNoSens = nullptr;
  QLineEdit* edLocation = nullptr;
  QLineEdit* edVersion = nullptr;
  QPushButton* btnOk = nullptr;

  // The twelve edits, top to bottom (also the tab order).
  std::array<QLineEdit*, PropertyCount> Edits() const;
  // The record shown, copied by FillProperties.
  const DeviceRecord& Record() const { return rec_; }

 private:
  friend void FillProperties(TfrmProperties& window, const DeviceRecord& rec);
  DeviceRecord rec_;
};

void FillProperties(TfrmProperties& window, const DeviceRecord& rec);

// Copies the record, shows it in a modal window without an owner, centred on centreOn
// (the screen when null), and destroys the window when it closes.
void ShowDeviceProperties(const DeviceRecord& rec, const QWidget* centreOn);

}  // namespace discover
