#pragma once
// Discover's application: every error that escapes an event handler is appended to
// Discover.err and otherwise ignored (nothing is shown).
#include <QApplication>
#include <QString>
#include <string>

#include "toolkit/ErrorLog.h"

namespace discover {

class DiscoverApplication : public QApplication {
  Q_OBJECT
 public:
  // Title from the version item "ProductName", application name from "InternalName".
  DiscoverApplication(int& argc, char** argv, const std::string& errorLogFile = "");

  const toolkit::ErrorLog& ErrorLog() const { return errorLog_; }
  const QString& Title() const { return title_; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  toolkit::ErrorLog errorLog_;
  QString title_;
};

// Version item text of this program.
QString VersionText(int item);
constexpr int InternalNameItem = 3;
constexpr int ProductNameItem = 7;

}  // namespace discover
