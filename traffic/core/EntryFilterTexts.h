#pragma once
// What the window says about the entry filter (View > By Entry): the question before a
// change clears the tables, and how the filter shows in the title and the status bar.
#include <string>

#include "traffic/core/TrafficModel.h"

namespace traffic {

// Asks before changing to filter ("" for all entry points), naming what is cleared.
std::string EntryFilterQuestion(const std::string& filter, const TrafficModel& model);
// " (only entry point <name>)" after the window title; "" without a filter.
std::string EntryFilterTitle(const std::string& filter);
// "Only entry point: <name>" in the status bar; "" without a filter.
std::string EntryFilterStatus(const std::string& filter);

}  // namespace traffic
