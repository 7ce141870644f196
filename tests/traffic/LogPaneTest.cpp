// The log pane under a flood: a message repeated back to back is one line with a count,
// rewritten at most once a second, and the pane keeps at most MaxLines lines.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <string>

#include "toolkit/Clock.h"
#include "toolkit/DateTime.h"
#include "traffic/LogPane.h"

using namespace traffic;

namespace {

class LogPaneTest : public ::testing::Test {
 protected:
  QString Stamped(const QString& text) const {
    return QString::fromStdString(toolkit::FormatDateTime("hh:nn:ss", clock.Now())) + " " + text;
  }
  // What the pane shows now, without flushing.
  QString Shown() const { return pane.toPlainText(); }

  toolkit::ManualClock clock{toolkit::EncodeDateTime(2026, 12, 16, 10, 0, 0)};
  LogPane pane{clock};
};

TEST_F(LogPaneTest, ARepeatedMessageIsOneLineWithItsCount) {
  for (int i = 0; i < 1234; ++i) pane.AddMessage("Unable to add sensor");
  EXPECT_EQ(pane.Lines(), QStringList{Stamped(QString::fromLatin1("Unable to add sensor (\xD7"
                                                                  "1234)"))});
  for (int i = 0; i < 10; ++i) pane.AddMessage("Unable to add sensor");
  pane.AddMessage("Adding Entry 3");
  pane.AddMessage("Unable to add sensor");  // no longer back to back: a line of its own
  EXPECT_EQ(pane.Lines(), (QStringList{Stamped("Unable to add sensor"), Stamped("Adding Entry 3"),
                                       Stamped(QString::fromLatin1("Unable to add sensor (\xD7"
                                                                   "1244)"))}));
  pane.ClearLines();
  pane.AddMessage("Adding Entry 3");
  EXPECT_EQ(pane.Lines(), QStringList{Stamped("Adding Entry 3")});
}

TEST_F(LogPaneTest, TheCountOfAShownLineIsRewrittenAtMostOnceASecond) {
  pane.AddMessage("Unable to add sensor");
  pane.Flush();
  QElapsedTimer since;
  since.start();
  for (int i = 0; i < 5; ++i) pane.AddMessage("Unable to add sensor");
  QTest::qWait(LogPane::FlushIntervalMs * 4);
  EXPECT_EQ(Shown(), Stamped("Unable to add sensor"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Shown().endsWith(
            QString::fromLatin1("(\xD7"
                                "6)"));
      },
      3000));
  EXPECT_GE(since.elapsed(), LogPane::FoldUpdateMs - 100);
}

TEST_F(LogPaneTest, KeepsAtMostMaxLinesAndDropsTheOldest) {
  const int total = LogPane::MaxLines + 5;
  for (int i = 0; i < total; ++i) {
    pane.AddMessage("message " + std::to_string(i));
    if (i == LogPane::MaxLines / 2) pane.Flush();  // some shown, some waiting
  }
  const QStringList lines = pane.Lines();
  ASSERT_EQ(lines.size(), LogPane::MaxLines);
  EXPECT_EQ(pane.blockCount(), LogPane::MaxLines);
  EXPECT_EQ(lines.first(), Stamped(QString("message %1").arg(total - 1)));
  EXPECT_EQ(lines.last(), Stamped("message 5"));
}

}  // namespace
