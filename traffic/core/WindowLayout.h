#pragma once
// The main window's layout as Traffic remembers it between runs in its own section of
// the settings file: geometry, splitter sizes, the log pane, the column widths the user
// set and the sort order. Whatever is missing or unreadable keeps the window's default.
#include <optional>
#include <vector>

#include "traffic/core/SensorRows.h"

namespace traffic {

struct WindowGeometry {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const WindowGeometry&) const = default;
};

struct WindowLayout {
  std::optional<WindowGeometry> Geometry;  // the normal (not maximised) frame's client area
  bool Maximized = false;
  std::vector<int> ListTreeSizes;  // list | tree; empty: the default
  std::vector<int> LogSizes;       // upper area / log pane; empty: the default
  bool LogPaneShown = false;
  std::vector<int> ColumnWidths;  // one per column, only once the user sized them
  std::optional<SortState> Sorting;
  bool NaturalSort = false;  // numbers in sensor names by value (View menu)
};

}  // namespace traffic
