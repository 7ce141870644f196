#pragma once
// What Traffic says of itself on the command line: the usage of --help and the manual
// page, both from the option table that parses (TrafficOptions), and the answer to
// --help, --version, --man and a bad option before any window or link exists.
#include <optional>

#include "toolkit/ProgramHelp.h"
#include "traffic/core/CommandLine.h"

namespace traffic {

toolkit::ProgramHelp TrafficProgramHelp();

// The answer that ends the run before it starts; none when the program goes on.
[[nodiscard]] std::optional<toolkit::EarlyExit> AnswerBeforeStart(const CommandLine& commandLine);

}  // namespace traffic
