#pragma once
// What Discover says of itself on the command line: the usage of --help and the manual
// page, both from the option table (DiscoverOptions), and the answer to --help,
// --version, --man and a bad option before any window, socket or file exists.
#include <optional>

#include "discover/core/DiscoverOptions.h"
#include "toolkit/ProgramHelp.h"

namespace discover {

constexpr int ExitBadOption = 1;

toolkit::ProgramHelp DiscoverProgramHelp();

// The answer that ends the run before it starts; none when the program goes on.
[[nodiscard]] std::optional<toolkit::EarlyExit> AnswerBeforeStart(const ListingOptions& options);

}  // namespace discover
