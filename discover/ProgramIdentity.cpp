#include "discover/ProgramIdentity.h"

#include <QApplication>

// A resource compiled into a static library registers only when something refers to it.
static void InitIconResource() { Q_INIT_RESOURCE(Discover); }

namespace discover {

namespace {
constexpr const char* BuiltInIcon = ":/icons/net.sensornet.Discover.svg";
}  // namespace

QIcon ProgramIcon() {
  InitIconResource();
  return QIcon::fromTheme(QString::fromLatin1(DesktopId), QIcon(QString::fromLatin1(BuiltInIcon)));
}

void SetProgramIdentity() {
  QApplication::setOrganizationName(QStringLiteral("SensorNet"));
  QApplication::setOrganizationDomain(QStringLiteral("sensornet.net"));
  QApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
  QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace discover
