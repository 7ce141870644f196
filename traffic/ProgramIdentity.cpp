#include "traffic/ProgramIdentity.h"

#include <QApplication>

// A resource compiled into a static library registers only when something refers to it.
static void InitIconResource() { Q_INIT_RESOURCE(Traffic); }

namespace traffic {

namespace {
constexpr const char* BuiltInIcon = ":/icons/net.sensornet.Traffic.svg";
}  // namespace

QIcon ProgramIcon() {
  InitIconResource();
  return QIcon::fromTheme(QString::fromLatin1(DesktopId), QIcon(QString::fromLatin1(BuiltInIcon)));
}

void SetProgramIdentity() {
  // The application name is also the X11 window class the desktop entry names.
  QApplication::setApplicationName(QStringLiteral("Traffic"));
  QApplication::setOrganizationName(QStringLiteral("SensorNet"));
  QApplication::setOrganizationDomain(QStringLiteral("sensornet.net"));
  QApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
  QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace traffic
