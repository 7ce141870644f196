#pragma once
// The File menu's Record: at most one capture recorder at a time, fed with the links'
// lines before the window decodes them, its line count shown in the status bar.
#include <QObject>
#include <QString>
#include <string>

#include "toolkit/Clock.h"

class QAction;
class QLabel;

namespace traffic {

class CaptureRecorder;
class LinkList;

class RecordingControl : public QObject {
  Q_OBJECT
 public:
  // action: the checkable Record item; status: the status bar's label for the count.
  RecordingControl(LinkList& links, const toolkit::Clock& clock, QAction& action, QLabel& status,
                   QObject* parent = nullptr);

  bool Recording() const { return recorder_ != nullptr; }
  // Ends a recording that runs, then records into path. Throws toolkit::Error when the
  // file cannot be written.
  void Start(const std::string& path);
  // Ends the recording; throws toolkit::Error when the file refuses its last lines.
  void Stop();

 signals:
  void logLine(const std::string& text);
  // The file refused lines; the recording is still listed until Stop.
  void failed(const QString& message);

 private:
  void ShowCount();

  LinkList& links_;
  const toolkit::Clock& clock_;
  QAction& action_;
  QLabel& status_;
  CaptureRecorder* recorder_ = nullptr;  // while recording
};

}  // namespace traffic
