#pragma once
// Starts what a device-list command asks for, without a shell: a web address goes to the
// desktop's browser, a program gets its arguments as a list. The window talks to this
// interface so that tests can record what would run.
#include <QString>
#include <QStringList>

namespace discover {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Empty when started, else why not.
  virtual QString OpenUrl(const QString& url) = 0;
  virtual QString StartProgram(const QString& program, const QStringList& arguments) = 0;
};

}  // namespace discover
