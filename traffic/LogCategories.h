#pragma once
// Traffic's debug output: "traffic.window" repeats what the window tells the user (log
// pane lines, the file status, error boxes) on standard error, so that a run without a
// screen can be followed. Off by default; QT_LOGGING_RULES switches it on.
#include <QLoggingCategory>

namespace traffic {

Q_DECLARE_LOGGING_CATEGORY(lcWindow)

}  // namespace traffic
