#include "discover/LogCategories.h"

namespace discover {

// Off unless QT_LOGGING_RULES turns them on (e.g. "discover.*.debug=true"): a listing's
// standard error carries real errors only.
Q_LOGGING_CATEGORY(lcApp, "discover.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPass, "discover.pass", QtWarningMsg)

}  // namespace discover
