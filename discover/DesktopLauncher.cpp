/*
 * Implements the Launcher's two calls, each returning an empty string on success or a short reason
 * on failure: addresses are parsed strictly and handed to QDesktopServices, and programs start
 * detached.
 */
#include "discover/DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace discover {

QString DesktopLauncher::OpenUrl(const QString& url) {
  const QUrl address(url, QUrl::StrictMode);
  if (!address.isValid()) return "not a valid address: " + address.errorString();
  if (!QDesktopServices::openUrl(address)) return "no web browser could open it";
  return {};
}

QString DesktopLauncher::StartProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // Standard input comes from the null device, so the started program never reads this one's
  // input.
  process.setStandardInputFile(QProcess::nullDevice());
  if (process.startDetached()) return {};
  return process.errorString().isEmpty() ? QStringLiteral("it could not be started") : process.errorString();
}

}  // namespace discover
