#include "traffic/RecordingControl.h"

#include <QAction>
#include <QLabel>
#include <utility>

#include "traffic/capture/CaptureRecorder.h"
#include "traffic/links/LinkList.h"

namespace traffic {

RecordingControl::RecordingControl(LinkList& links, const toolkit::Clock& clock, QAction& action, QLabel& status,
                                   QObject* parent)
    : QObject(parent), links_(links), clock_(clock), action_(action), status_(status) {}

void RecordingControl::Start(const std::string& path) {
  if (recorder_) Stop();
  recorder_ = new CaptureRecorder(path, clock_, this);
  recorder_->setObjectName("recorder");
  // Every line a link delivers, whatever decoding makes of it.
  connect(&links_, &LinkList::lineReceived, recorder_, &CaptureRecorder::Record);
  connect(recorder_, &CaptureRecorder::countChanged, this, &RecordingControl::ShowCount);
  connect(recorder_, &CaptureRecorder::failed, this, &RecordingControl::failed);
  action_.setChecked(true);
  ShowCount();
  status_.setVisible(true);
  emit logLine("Recording to " + path);
}

void RecordingControl::Stop() {
  CaptureRecorder* recorder = std::exchange(recorder_, nullptr);
  action_.setChecked(false);
  status_.setVisible(false);
  if (!recorder) return;
  // It may be inside its own signal: it leaves now and goes afterwards.
  recorder->setParent(nullptr);
  recorder->deleteLater();
  recorder->disconnect(this);
  links_.disconnect(recorder);
  emit logLine("Recording stopped: " + std::to_string(recorder->Count()) + " lines in " + recorder->Path());
  recorder->Close();  // what it throws is reported by the command that stopped it
}

void RecordingControl::ShowCount() {
  if (!recorder_) return;
  status_.setText(QStringLiteral("Recording %1: %2 lines")
                      .arg(QString::fromLocal8Bit(recorder_->Path().c_str()))
                      .arg(recorder_->Count()));
}

}  // namespace traffic
