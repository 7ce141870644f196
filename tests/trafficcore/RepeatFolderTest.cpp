// Folding a message repeated back to back into one line with a count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "traffic/core/RepeatFolder.h"

using namespace traffic;

namespace {
TEST(RepeatFolder, CountsOnlyBackToBackRepeats) {
  RepeatFolder folder;
  const std::vector<std::pair<std::string, uint64_t>> steps = {
      {"Unable to add sensor", 1},
      {"Unable to add sensor", 2},
      {"Unable to add sensor", 3},
      {"Adding Entry 3", 1},
      {"Unable to add sensor", 1},
      {"Unable to add sensor", 2},
      {"", 1},
      {"", 1},  // blank separator lines stay lines of their own
      {"Unable to add sensor", 1},
  };
  for (const auto& [message, count] : steps) EXPECT_EQ(folder.Add(message), count) << message;
  folder.Clear();
  EXPECT_EQ(folder.Add("Unable to add sensor"), 1u);
}

TEST(RepeatFolder, FoldedTextCarriesTheCount) {
  EXPECT_EQ(FoldedText("Unable to add sensor", 1), "Unable to add sensor");
  EXPECT_EQ(FoldedText("Unable to add sensor", 1234),
            "Unable to add sensor (\xD7"
            "1234)");
}
}  // namespace
