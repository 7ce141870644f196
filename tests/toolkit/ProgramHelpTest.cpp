/*
 * Tests the help builder: one ProgramHelp description is rendered both as plain usage text and as
 * a roff manual page, and AnswerHelpOptions chooses which of these, if any, to print for the help
 * flags. The usage text is compared in full, the manual page is searched for key fragments, and
 * the early-exit values are checked for help, version and refused options.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "toolkit/ProgramHelp.h"

using namespace toolkit;

namespace {

// Passed as a function to AnswerHelpOptions and called directly elsewhere; its options mix an
// attached argument, a detached one, a long text that must wrap and a name too wide for the
// column.
ProgramHelp Sample() {
  return {.Name = "Tool",
          .Version = "2.1.0",
          .Summary = "do one thing - well",
          .Synopsis = {"[-Pport] [--list [--seconds N]]", "--help"},
          .Description = {".dots and C:\\paths stay as written; -x is an option."},
          .Options = {{.Name = "-P", .Argument = "port", .Attached = true, .Text = "Port.", .Group = ""},
                      {.Name = "--seconds",
                       .Argument = "N",
                       .Attached = false,
                       .Text = "How long to listen before the list is printed, in whole seconds from 0 to 86400; "
                               "the default is 6.",
                       .Group = ""},
                      {.Name = "--a-very-long-option-name",
                       .Argument = "VALUE",
                       .Attached = false,
                       .Text = "Long.",
                       .Group = "More"}},
          .Files = {{"Tool.INI", "Settings."}},
          .ExitStatus = {{"0", "Done."}, {"1", "A bad option."}},
          .SeeAlso = {"Other(1)", "More(5)"},
          .Footer = "See the help."};
}

TEST(ProgramHelp, UsageTextListsAndWraps) {
  const std::string usage = UsageText(Sample());
  // Option text starts at column 24. The --seconds line reaches exactly 79 characters at whole, so
  // seconds moves to an indented line, and the overlong option name pushes its text to the next
  // line. Group "" is listed under Options, group More gets its own heading, and the summary,
  // version and see-also entries do not appear.
  EXPECT_EQ(usage,
            "Usage: Tool [-Pport] [--list [--seconds N]]\n"
            "       Tool --help\n"
            "\n"
            ".dots and C:\\paths stay as written; -x is an option.\n"
            "\n"
            "Options:\n"
            "  -Pport                Port.\n"
            "  --seconds N           How long to listen before the list is printed, in whole\n"
            "                        seconds from 0 to 86400; the default is 6.\n"
            "\n"
            "More:\n"
            "  --a-very-long-option-name VALUE\n"
            "                        Long.\n"
            "\n"
            "Files:\n"
            "  Tool.INI              Settings.\n"
            "\n"
            "Exit status:\n"
            "  0                     Done.\n"
            "  1                     A bad option.\n"
            "\n"
            "See the help.\n");
  std::istringstream lines(usage);
  // No line of the usage text may be longer than 79 characters.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(ProgramHelp, ManPageInRoff) {
  const std::string page = ManPage(Sample());
  // Only the presence of each fragment is checked, not their order: the .TH name is upper-cased
  // with an empty date field, headings of several words are quoted, a detached argument keeps a
  // leading blank inside its quotes, and see-also entries are split into name and section, with a
  // comma after every entry but the last.
  for (const char* part : {
           ".TH TOOL 1 \"\" \"Tool 2.1.0\" \"User Commands\"\n",
           ".SH NAME\nTool \\- do one thing \\- well\n",
           "\\fBTool\\fR [\\-Pport] [\\-\\-list [\\-\\-seconds N]]\n",
           // A line must not start with a dot; a backslash is \e; a minus before a word is \-.
           ".SH DESCRIPTION\n\\&.dots and C:\\epaths stay as written; \\-x is an option.\n",
           ".TP\n.BI \\-P \"port\"\nPort.\n",
           ".TP\n.BI \\-\\-seconds \" N\"\n",
           ".SS More\n",
           ".SH FILES\n.TP\n.I Tool.INI\nSettings.\n",
           ".SH \"EXIT STATUS\"\n.TP\n.B 0\nDone.\n",
           ".SH \"SEE ALSO\"\n.BR Other (1) ,\n.BR More (5)\n",
       })
    EXPECT_NE(page.find(part), std::string::npos) << part << "\nin:\n" << page;
}

// Help before version before the manual page, each ending the run with 0.
TEST(ProgramHelp, HelpOptionsAnswerTheFirstAsked) {
  // With no flag set there is nothing to answer, so the caller carries on.
  EXPECT_FALSE(AnswerHelpOptions({}, Sample));
  // With all three flags set, help wins.
  EXPECT_EQ(AnswerHelpOptions({.Help = true, .Version = true, .ManPage = true}, Sample)->Out, UsageText(Sample()));
  const std::optional<EarlyExit> version = AnswerHelpOptions({.Version = true, .ManPage = true}, Sample);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Code, 0);
  EXPECT_EQ(version->Out, "Tool 2.1.0\n");
  EXPECT_EQ(version->Err, "");
  EXPECT_EQ(AnswerHelpOptions({.ManPage = true}, Sample)->Out, ManPage(Sample()));

  // The given code is passed through unchanged, and the message goes only to Err, followed by a
  // hint to use --help.
  const EarlyExit refused = RefuseOption("Tool", "unknown option --x", 2);
  EXPECT_EQ(refused.Code, 2);
  EXPECT_EQ(refused.Out, "");
  EXPECT_EQ(refused.Err, "Tool: unknown option --x\nTry 'Tool --help' for the options.\n");
}

}  // namespace
