#include "traffic/TrafficApplication.h"

#include <QMessageBox>

#include "traffic/Latin1Text.h"
#include "traffic/ProgramIdentity.h"

namespace traffic {

TrafficApplication::TrafficApplication(int& argc, char** argv, const std::string& errorLogFile,
                                       const toolkit::Clock* clock)
    : QApplication(argc, argv), errorLog_(errorLogFile, clock) {
  SetProgramIdentity();
}

bool TrafficApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    return false;
  }
}

void TrafficApplication::ReportError(std::exception_ptr error) {
  std::string className, message;
  toolkit::DescribeError(error, className, message);
  errorLog_.Append(className, message);  // nowhere else to report a failing log
  if (showing_) return;
  showing_ = true;
  try {
    ShowError(Latin1(className), Latin1(message));
  } catch (...) {
    showing_ = false;
    throw;
  }
  showing_ = false;
}

// A flood of errors must not stack boxes: while one is open the others are only logged.
void TrafficApplication::ShowError(const QString& className, const QString& message) {
  QMessageBox::critical(activeWindow(), QStringLiteral("Traffic"),
                        message + QStringLiteral("\n\n(") + className +
                            QStringLiteral(") The error was written to ") +
                            QString::fromLocal8Bit(errorLog_.FileName().c_str()) +
                            QStringLiteral("."));
}

}  // namespace traffic
