#pragma once
// What a program tells about itself on its command line: the usage text of --help and
// the manual page (roff), both made from one description built from its option table,
// and the answer that ends a run before it starts (help, version, a bad option).
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

struct OptionHelp {
  std::string Name;       // "-A", "--list", "/P"
  std::string Argument;   // "address[:port]", "N"; "" for none
  bool Attached = false;  // the argument follows without a blank: "-A10.0.0.9", "/P6767"
  std::string Text;       // what it does, one or more sentences
  std::string Group;      // heading of the options it is listed under; "" for the first
};

struct TextItem {
  std::string Term;  // a file name, an exit code
  std::string Text;
};

struct ProgramHelp {
  std::string Name;                      // "Traffic"
  std::string Version;                   // "1.4.0"
  std::string Summary;                   // a few words, lower case: "monitor the radio traffic of ..."
  std::vector<std::string> Synopsis;     // each a way to call it, after the name
  std::vector<std::string> Description;  // paragraphs
  std::vector<OptionHelp> Options;       // in the order they are listed
  std::vector<TextItem> Files;
  std::vector<TextItem> ExitStatus;
  std::vector<std::string> SeeAlso;  // "Discover(1)"
  std::string Footer;                // last paragraph of the usage text
};

// The text of --help: synopsis, description, options, files, exit status; lines of at
// most 79 characters.
std::string UsageText(const ProgramHelp& help);
// A manual page of section 1 in roff (man(7) macros).
std::string ManPage(const ProgramHelp& help);

// The end of a run before it starts: what to print where, and the exit code.
struct EarlyExit {
  int Code = 0;
  std::string Out;  // for standard output
  std::string Err;  // for standard error
};
// Prints the texts and gives back the code, for main to return.
int Deliver(const EarlyExit& exit);

// The options with which a program describes itself instead of running.
struct HelpOptions {
  bool Help = false;     // --help: the usage text
  bool Version = false;  // --version: "Name version"
  bool ManPage = false;  // --man: the manual page
};
// The answer to the first of them that is asked, in the order above, with exit code 0;
// none when none is. describe builds the program's help only when it is needed.
[[nodiscard]] std::optional<EarlyExit> AnswerHelpOptions(const HelpOptions& asked, ProgramHelp (*describe)());
// A refused option: "Program: problem" on standard error, and where to read the options.
[[nodiscard]] EarlyExit RefuseOption(const std::string& program, const std::string& problem, int code);

}  // namespace toolkit
