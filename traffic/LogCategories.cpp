#include "traffic/LogCategories.h"

namespace traffic {

// Off unless QT_LOGGING_RULES turns it on ("traffic.window.debug=true").
Q_LOGGING_CATEGORY(lcWindow, "traffic.window", QtWarningMsg)

}  // namespace traffic
