/*
 * Renders one ProgramHelp description two ways: UsageText as plain text wrapped to 79 columns with
 * option texts aligned at column 24, and ManPage as roff source using man macros, with free text
 * escaped through Roff. AnswerHelpOptions turns a help, version or man page request into an
 * EarlyExit, and RefuseOption builds one for a bad option; Deliver writes its Out to stdout and
 * Err to stderr and returns its Code for the caller to exit with.
 */
#include "toolkit/ProgramHelp.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace toolkit {

namespace {

constexpr std::size_t LineWidth = 79;
constexpr std::size_t OptionIndent = 2;
constexpr std::size_t TextColumn = 24;  // where an option's text starts

// text broken into lines of at most width characters; a word longer than that stands alone.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    // The first word of a line is never moved, so a word wider than width gets a line of its own;
    // with width 10, "aaa bbbbbbb" needs 3+1+7 = 11 and splits into two lines.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A term and its text: the text beside the term when it fits, else on the next line.
void AppendItem(std::string& out, const std::string& term, const std::string& text) {
  std::string head = std::string(OptionIndent, ' ') + term;
  const std::vector<std::string> lines = Wrap(text, LineWidth - TextColumn);
  // The term plus a one-space gap must fit before column 24; "  --config FILE" is 15 bytes, 16
  // with the gap, so its text starts beside it, while a term over 21 bytes gets its own line.
  if (head.size() + 1 > TextColumn) {
    out += head + "\n";
    head.clear();
  }
  for (const std::string& line : lines) {
    // The first text line pads the term out to column 24; later lines start from an empty head,
    // padded to 24 blanks.
    head.resize(TextColumn, ' ');
    out += head + line + "\n";
    head.clear();
  }
  if (lines.empty()) out += head + "\n";
}

void AppendParagraph(std::string& out, const std::string& text) {
  for (const std::string& line : Wrap(text, LineWidth)) out += line + "\n";
}

std::string OptionTerm(const OptionHelp& option) {
  if (option.Argument.empty()) return option.Name;
  return option.Name + (option.Attached ? "" : " ") + option.Argument;
}

// Roff: a backslash is written \e, a minus that may be taken for a hyphen \-, and a line
// that starts with a dot or a quote would be read as a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A minus is escaped only at a word start after these characters, so "-v" or "[-x]" print as
    // minus signs while hyphens inside words stay hyphens.
    const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '-' ||
                           text[i - 1] == '[' || text[i - 1] == '|';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && wordStart) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // The zero-width \& keeps a leading dot or quote from being read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

// An option's name in bold and its argument in italics: ".BI \-A address[:port]".
std::string RoffOptionTerm(const OptionHelp& option) {
  std::string name = option.Name;
  std::string escaped;
  // Every '-' in the name is escaped, unlike Roff, which escapes only those starting a word.
  for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  if (option.Argument.empty()) return ".B " + escaped;
  // .BI alternates bold and italic, so the quoted argument is the italic part; unless Attached,
  // the blank inside the quotes separates it from the name.
  return ".BI " + escaped + " \"" + (option.Attached ? "" : " ") + option.Argument + "\"";
}

}  // namespace

std::string UsageText(const ProgramHelp& help) {
  std::string out;
  for (std::size_t i = 0; i < help.Synopsis.size(); ++i)
    out += (i == 0 ? "Usage: " : "       ") + help.Name + " " + help.Synopsis[i] + "\n";
  for (const std::string& paragraph : help.Description) {
    out += "\n";
    AppendParagraph(out, paragraph);
  }
  // "\x01" differs from every group, including "", so the first option always opens a heading, and
  // an empty group is titled "Options".
  std::string group = "\x01";  // no group yet
  for (const OptionHelp& option : help.Options) {
    if (option.Group != group) {
      group = option.Group;
      out += "\n" + (group.empty() ? std::string("Options") : group) + ":\n";
    }
    AppendItem(out, OptionTerm(option), option.Text);
  }
  if (!help.Files.empty()) out += "\nFiles:\n";
  for (const TextItem& file : help.Files) AppendItem(out, file.Term, file.Text);
  if (!help.ExitStatus.empty()) out += "\nExit status:\n";
  for (const TextItem& status : help.ExitStatus) AppendItem(out, status.Term, status.Text);
  if (!help.Footer.empty()) {
    out += "\n";
    AppendParagraph(out, help.Footer);
  }
  return out;
}

std::string ManPage(const ProgramHelp& help) {
  std::string out =
      ".TH " + Upper(help.Name) + " 1 \"\" \"" + help.Name + " " + help.Version + "\" \"User Commands\"\n";
  out += ".nh\n";  // key and file names stay whole
  out += ".SH NAME\n" + help.Name + " \\- " + Roff(help.Summary) + "\n";
  out += ".SH SYNOPSIS\n.nf\n";
  for (const std::string& synopsis : help.Synopsis) out += "\\fB" + help.Name + "\\fR " + Roff(synopsis) + "\n";
  out += ".fi\n";
  if (!help.Description.empty()) out += ".SH DESCRIPTION\n";
  for (std::size_t i = 0; i < help.Description.size(); ++i)
    out += (i == 0 ? "" : ".PP\n") + Roff(help.Description[i]) + "\n";
  if (!help.Options.empty()) out += ".SH OPTIONS\n";
  // Starting from "" means options without a group get no .SS heading here, unlike UsageText.
  std::string group;
  for (const OptionHelp& option : help.Options) {
    if (option.Group != group) {
      group = option.Group;
      out += ".SS " + Roff(group) + "\n";
    }
    out += ".TP\n" + RoffOptionTerm(option) + "\n" + Roff(option.Text) + "\n";
  }
  if (!help.Files.empty()) out += ".SH FILES\n";
  for (const TextItem& file : help.Files) out += ".TP\n.I " + Roff(file.Term) + "\n" + Roff(file.Text) + "\n";
  if (!help.ExitStatus.empty()) out += ".SH \"EXIT STATUS\"\n";
  for (const TextItem& status : help.ExitStatus)
    out += ".TP\n.B " + Roff(status.Term) + "\n" + Roff(status.Text) + "\n";
  if (!help.Footer.empty()) out += ".SH NOTES\n" + Roff(help.Footer) + "\n";
  if (!help.SeeAlso.empty()) {
    out += ".SH \"SEE ALSO\"\n";
    for (std::size_t i = 0; i < help.SeeAlso.size(); ++i) {
      const std::string& page = help.SeeAlso[i];
      // .BR alternates bold and roman, so "ls(1)" becomes ".BR ls (1)", with " ," after every
      // entry but the last.
      const std::size_t paren = page.find('(');
      out +=
          ".BR " + page.substr(0, paren) + " " + page.substr(paren) + (i + 1 < help.SeeAlso.size() ? " ," : "") + "\n";
    }
  }
  return out;
}

int Deliver(const EarlyExit& exit) {
  std::fwrite(exit.Out.data(), 1, exit.Out.size(), stdout);
  // stdout is flushed before stderr is written, so when both reach the same terminal or file the
  // output comes before the error text.
  std::fflush(stdout);
  std::fwrite(exit.Err.data(), 1, exit.Err.size(), stderr);
  return exit.Code;
}

std::optional<EarlyExit> AnswerHelpOptions(const HelpOptions& asked, ProgramHelp (*describe)()) {
  // describe is called only for the request answered; Help is tested first, so it wins when
  // several are set, then Version, then ManPage.
  if (asked.Help) return EarlyExit{.Code = 0, .Out = UsageText(describe()), .Err = {}};
  if (asked.Version) {
    const ProgramHelp help = describe();
    return EarlyExit{.Code = 0, .Out = help.Name + " " + help.Version + "\n", .Err = {}};
  }
  if (asked.ManPage) return EarlyExit{.Code = 0, .Out = ManPage(describe()), .Err = {}};
  return std::nullopt;
}

EarlyExit RefuseOption(const std::string& program, const std::string& problem, int code) {
  return EarlyExit{
      .Code = code, .Out = {}, .Err = program + ": " + problem + "\nTry '" + program + " --help' for the options.\n"};
}

}  // namespace toolkit
