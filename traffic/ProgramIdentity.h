#pragma once
// How the desktop knows Traffic: its name, its maker, its desktop entry and its icon,
// so that a panel shows the right icon and groups the program's windows.
#include <QIcon>

namespace traffic {

// Desktop entry id, also the icon's name in the icon theme.
constexpr const char* DesktopId = "net.sensornet.Traffic";

// The icon theme's icon when installed, else the copy built into the program.
QIcon ProgramIcon();
// Application name, organisation, desktop file name and window icon of the running
// application.
void SetProgramIdentity();

}  // namespace traffic
