#include "discover/LogCategories.h"

namespace discover {

Q_LOGGING_CATEGORY(lcApp, "discover.app")
Q_LOGGING_CATEGORY(lcPass, "discover.pass")

}  // namespace discover
