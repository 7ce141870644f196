#pragma once
// The launcher Discover runs with: QDesktopServices for addresses, a detached QProcess
// with an argument list for programs.
#include "discover/Launcher.h"

namespace discover {

class DesktopLauncher : public Launcher {
 public:
  QString OpenUrl(const QString& url) override;
  QString StartProgram(const QString& program, const QStringList& arguments) override;
};

}  // namespace discover
