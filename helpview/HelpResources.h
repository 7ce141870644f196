#pragma once
// A program's help pages and tables, compiled in as Qt resources under one folder
// (":/help/traffic"), read into the Qt-free help index.
#include <QString>

#include "helpview/core/HelpIndex.h"

namespace helpview {

[[nodiscard]] HelpFiles ReadHelpResources(const QString& folder);

}  // namespace helpview
