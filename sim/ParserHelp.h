#pragma once
// A simulator's command line: its manual page from the options its QCommandLineParser
// reads, so that the page lists exactly what the program takes, and the values read
// with what a wrong one says.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/ProgramHelp.h"
#include "toolkit/Version.h"

namespace sim {

// A hidden option that prints the manual page (for the build to install).
inline QCommandLineOption ManPageOption() {
  QCommandLineOption option("man", "Print the manual page in roff.");
  option.setFlags(QCommandLineOption::HiddenFromHelp);
  return option;
}

// As QCommandLineParser::process, which answers --help and --version, but a wrong option
// also points to --help; it ends the program with 1.
inline void ProcessCommandLine(QCommandLineParser& parser, const QCoreApplication& app) {
  if (!parser.parse(QCoreApplication::arguments())) {
    std::exit(toolkit::Deliver(toolkit::RefuseOption(QCoreApplication::applicationName().toLocal8Bit().toStdString(),
                                                     parser.errorText().toLocal8Bit().toStdString(), EXIT_FAILURE)));
  }
  parser.process(app);
}

// The value of option name as a whole number from low to high; else says what it must be
// on standard error, after the program's name, and gives false.
inline bool ReadInt(const QCommandLineParser& parser, const QString& name, int low, int high, int& value) {
  bool ok = false;
  const int v = parser.value(name).toInt(&ok);
  if (!ok || v < low || v > high) {
    std::fprintf(stderr, "%s: --%s must be a number from %d to %d\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(name), low, high);
    return false;
  }
  value = v;
  return true;
}

// help holds everything but the options; they are added from options, plus --help (and
// --version when the program answers it).
inline toolkit::ProgramHelp ParserProgramHelp(toolkit::ProgramHelp help, const QList<QCommandLineOption>& options,
                                              bool answersVersion) {
  help.Version = SNT_VERSION;
  for (const QCommandLineOption& option : options) {
    if (option.flags() & QCommandLineOption::HiddenFromHelp) continue;
    std::string text = option.description().toStdString();
    if (!option.defaultValues().isEmpty() && !option.description().contains("Default:"))
      text += " Default: " + option.defaultValues().constFirst().toStdString() + ".";
    const QString name = option.names().constFirst();
    help.Options.push_back({.Name = (name.size() == 1 ? "-" : "--") + name.toStdString(),
                            .Argument = option.valueName().toStdString(),
                            .Attached = false,
                            .Text = text,
                            .Group = ""});
  }
  help.Options.push_back(
      {.Name = "--help", .Argument = "", .Attached = false, .Text = "Print the options and exit.", .Group = ""});
  if (answersVersion)
    help.Options.push_back(
        {.Name = "--version", .Argument = "", .Attached = false, .Text = "Print the version and exit.", .Group = ""});
  return help;
}

}  // namespace sim
