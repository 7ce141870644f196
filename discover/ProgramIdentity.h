#pragma once
// How the desktop knows Discover: its maker, its desktop entry and its icon,
// so that a panel shows the right icon and groups the program's windows.
#include <QIcon>

namespace discover {

// Desktop entry id, also the icon's name in the icon theme.
constexpr const char* DesktopId = "net.sensornet.Discover";

// The icon theme's icon when installed, else the copy built into the program.
QIcon ProgramIcon();
// Organisation, desktop file name and window icon of the running application (its
// name, which is also the X11 window class the desktop entry names, comes from the
// version items).
void SetProgramIdentity();

}  // namespace discover
