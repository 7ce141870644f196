#pragma once
// Text order with numbers by value: "Sensor 2" before "Sensor 10". Beside the list's
// own text order, which stays the default.
#include <string_view>

namespace traffic {

// Negative when a goes before b. Runs of digits compare by their value; everything
// else compares as the list's text order does (letters a..z without regard to case,
// other bytes by code). Texts equal so far ("a01" and "a1") fall back to that text
// order, so the result is a total order and a sort never sees two different texts as
// equal.
int CompareNaturalText(std::string_view a, std::string_view b);

}  // namespace traffic
