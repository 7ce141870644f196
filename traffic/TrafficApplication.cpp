/*
 * Application object that catches any exception escaping an event handler in notify and hands it
 * to ReportError. ReportError appends the error to the error log and shows it in a message box
 * that says whether the log was written. showing_ keeps a second box from opening while one is up,
 * and is reset even when showing the box throws.
 */
#include "traffic/TrafficApplication.h"

#include <QMessageBox>

#include "traffic/Latin1Text.h"
#include "traffic/LogCategories.h"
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
    // The event counts as unhandled and the event loop goes on.
    return false;
  }
}

void TrafficApplication::ReportError(std::exception_ptr error) {
  std::string className, message;
  toolkit::DescribeError(error, className, message);
  const bool written = errorLog_.Append(className, message);  // the box says if not
  // The open box runs its own event loop, so errors can arrive here meanwhile; they are only
  // logged.
  if (showing_) return;
  showing_ = true;
  try {
    ShowError(Latin1(className), Latin1(message), written);
  } catch (...) {
    // Reset before rethrowing, so a later error can open a box again.
    showing_ = false;
    throw;
  }
  showing_ = false;
}

bool TrafficApplication::LogError(std::exception_ptr error) { return errorLog_.Append(error); }

QString ErrorBoxText(const QString& className, const QString& message, const QString& errorLogFile, bool written) {
  const QString where =
      written ? QStringLiteral(") The error was written to ") : QStringLiteral(") The error could not be written to ");
  // For example: "Port busy\n\n(ConnError) The error was written to Traffic.err."
  return message + QStringLiteral("\n\n(") + className + where + errorLogFile + QStringLiteral(".");
}

// A flood of errors must not stack boxes: while one is open the others are only logged.
void TrafficApplication::ShowError(const QString& className, const QString& message, bool written) {
  const QString text = ErrorBoxText(className, message, QString::fromLocal8Bit(errorLog_.FileName().c_str()), written);
  // The debug log gets the text on one line, newlines turned into spaces.
  qCDebug(lcWindow).noquote() << "error box:" << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
  QMessageBox::critical(activeWindow(), QStringLiteral("Traffic"), text);
}

}  // namespace traffic
