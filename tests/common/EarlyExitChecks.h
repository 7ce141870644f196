#pragma once
// Checks of what a program's command line answers before anything starts, the same for
// both programs: a case of arguments against the exit code and what is printed, and
// the usage text and manual page against the program's option table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/ProgramHelp.h"

struct EarlyExitCase {
  std::vector<std::string> args;
  std::optional<int> code;  // none where the program goes on
  const char* out;          // the start of standard output
  const char* err;          // standard error
};

inline void ExpectEarlyExit(const EarlyExitCase& c, const std::optional<toolkit::EarlyExit>& answer) {
  std::string shown;
  for (const auto& a : c.args) shown += a + " ";
  ASSERT_EQ(answer.has_value(), c.code.has_value()) << shown;
  if (!answer) return;
  EXPECT_EQ(answer->Code, *c.code) << shown;
  EXPECT_EQ(answer->Out.substr(0, std::string(c.out).size()), c.out) << shown;
  EXPECT_EQ(answer->Err, c.err) << shown;
}

// An option's name as the manual page writes it: each minus as "\-".
inline std::string RoffName(std::string_view name) {
  std::string roff;
  for (const char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
  return roff;
}

// The usage text and the manual page list exactly the options of the table that have a
// help text: "  /S" in the usage, ".B /S" (".BI /P" with an argument) on the page.
template <class OptionTable>
void ExpectUsageAndPageListTheOptions(const std::string& usage, const std::string& page, const OptionTable& options) {
  for (const auto& option : options) {
    const bool listed = option.Help[0] != '\0';
    EXPECT_EQ(usage.find("  " + std::string(option.Name)) != std::string::npos, listed) << option.Name;
    const std::string term = std::string(option.Argument[0] ? ".BI " : ".B ") + RoffName(option.Name);
    EXPECT_EQ(page.find(term) != std::string::npos, listed) << option.Name;
  }
}
