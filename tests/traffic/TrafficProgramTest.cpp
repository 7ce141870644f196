// The Traffic program run as a process: --help, --version and a bad option are answered
// on the terminal without a display, a window, a link or a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "toolkit/Version.h"

namespace {

struct Outcome {
  int Code = -1;
  QString Out;
  QString Err;
};

// A copy of the program in a folder of its own, with no display and a home of its own:
// a window it tried to open would fail, a file it wrote would show.
class TrafficProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid() && home_.isValid());
    ASSERT_TRUE(QFile::copy(SNT_BIN_DIR "/Traffic", folder_.filePath("Traffic")));
  }

  Outcome Start(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("HOME", home_.path());
    env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    env.insert("XDG_DATA_HOME", home_.filePath("data"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(folder_.filePath("Traffic"), args);
    if (!process.waitForFinished(20000)) {
      process.kill();
      process.waitForFinished();
      return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
  }

  QStringList Left() const {
    return QDir(folder_.path()).entryList(QDir::Files) +
           QDir(home_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }

  QTemporaryDir folder_;
  QTemporaryDir home_;
};

TEST_F(TrafficProgramTest, AnswersOnTheTerminalAlone) {
  const struct {
    QStringList args;
    int code;
    const char* out;  // the start of standard output
    const char* err;  // a part of standard error
  } cases[] = {
      {{"--help"}, 0, "Usage: Traffic ", ""},
      // Links asked for with --help are never opened.
      {{"-A127.0.0.1:1", "--help"}, 0, "Usage: Traffic ", ""},
      {{"--version"}, 0, "Traffic " SNT_VERSION "\n", ""},
      {{"--bogus"}, 1, "", "Traffic: unknown option --bogus\nTry 'Traffic --help' for the options.\n"},
      // The headless monitor keeps its own code for a bad option.
      {{"--headless", "-I", "--jsn"}, 2, "", "unknown option --jsn"},
  };
  for (const auto& c : cases) {
    const Outcome run = Start(c.args);
    const QString shown = c.args.join(' ');
    EXPECT_EQ(run.Code, c.code) << shown.toStdString() << "\n" << run.Err.toStdString();
    EXPECT_EQ(run.Out.left(static_cast<qsizetype>(std::strlen(c.out))), c.out) << shown.toStdString() << "\n"
                                                                               << run.Out.toStdString();
    EXPECT_TRUE(run.Err.contains(c.err)) << shown.toStdString() << "\n" << run.Err.toStdString();
  }
  EXPECT_EQ(Left(), QStringList{"Traffic"});  // no settings, log or error file
}

}  // namespace
