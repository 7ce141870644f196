#pragma once
// The log pane: lines stamped with the time, newest at the top. Lines wait for the
// next flush (at most FlushIntervalMs) and go in as one insertion, so a burst of
// messages costs one layout. The pane keeps at most MaxLines lines, dropping the
// oldest, and folds a message repeated back to back into its line with a count, which
// is rewritten at most once every FoldUpdateMs. Its own popup menu prints, clears,
// selects and copies.
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <string>

#include "toolkit/Clock.h"
#include "traffic/core/RepeatFolder.h"

class QMenu;
class QPrinter;

namespace traffic {

class LogPane : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int FlushIntervalMs = 50;
  static constexpr int FoldUpdateMs = 1000;
  // An unattended monitor must not run out of memory, whatever it is told.
  static constexpr int MaxLines = 10000;

  explicit LogPane(const toolkit::Clock& clock, QWidget* parent = nullptr);

  // "hh:nn:ss " + message; an empty message gives an empty line. The same message
  // again right after shows as "hh:nn:ss message (×n)" on the one line.
  void AddMessage(const std::string& message);
  // Shows the waiting lines and the latest count now.
  void Flush();
  // The lines, newest first (waiting ones included).
  QStringList Lines();
  // Empties the pane, waiting lines too.
  void ClearLines();
  void SelectAllLines();
  // The whole pane as one print job named "Traffic Log hh:nn:ss".
  void Print(QPrinter& printer);

 signals:
  // The popup menu's Print: the window asks for a printer first.
  void printRequested();

 private:
  std::string TimeText() const;
  QString LineText(const std::string& message, uint64_t count) const;
  void CountWaitingLine();
  void RewriteTopLine();
  void DropOldestLines();

  const toolkit::Clock& clock_;
  RepeatFolder folder_;
  std::string foldMessage_;  // the message being repeated, while it is
  uint64_t foldCount_ = 0;
  bool topLineStale_ = false;  // the top line shows an older count than foldCount_
  QStringList pending_;        // newest last
  int lineCount_ = 0;
  QTimer flushTimer_;
  QTimer foldTimer_;
  QMenu* menu_;
};

}  // namespace traffic
