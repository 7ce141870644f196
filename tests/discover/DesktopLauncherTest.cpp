// The desktop launcher starts a program with its arguments as a list: no shell sees them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "discover/DesktopLauncher.h"

using namespace discover;

// Writes a shell script that prints each argument on its own line into a temporary file, then
// renames it, so the output file appears only once complete. The launcher then starts it with
// arguments holding spaces, command substitution, separators and a glob. The file must list them
// unchanged, and the pwned file must never appear, so no shell expanded them. An empty return
// means success, and a missing program must give a non-empty message.
TEST(DesktopLauncher, ArgumentsArriveUnchangedAndFailuresAreReported) {
  QTemporaryDir dir;
  const QString script = dir.filePath("record.sh");
  const QString out = dir.filePath("args.txt");
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n")
                .arg(out)
                .toUtf8());
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  }
  DesktopLauncher launcher;
  const QString pwned = dir.filePath("pwned");
  const QStringList args{"10.0.0.5", "a b", "$(touch " + pwned + ")", "x;y && touch " + pwned, "*"};
  EXPECT_EQ(launcher.StartProgram(script, args), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 5000));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), args.join('\n') + "\n");
  EXPECT_FALSE(QFile::exists(pwned));
  EXPECT_NE(launcher.StartProgram(dir.filePath("no-such-program"), {}), "");
}
