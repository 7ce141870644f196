#pragma once
// Discover's debug output: "discover.app" (single copy, arriving records) and
// "discover.pass" (reply texts the pass reads). Off by default; QT_LOGGING_RULES switches
// them on.
#include <QLoggingCategory>

namespace discover {

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcPass)

}  // namespace discover
