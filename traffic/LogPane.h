#pragma once
// The log pane: lines stamped with the time, newest at the top. Lines wait for the
// next flush (at most FlushIntervalMs) and go in as one insertion, so a burst of
// messages costs one layout. Its own popup menu prints, clears, selects and copies.
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <string>

#include "toolkit/Clock.h"

class QMenu;
class QPrinter;

namespace traffic {

class LogPane : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int FlushIntervalMs = 50;

  explicit LogPane(const toolkit::Clock& clock, QWidget* parent = nullptr);

  // "hh:nn:ss " + message; an empty message gives an empty line.
  void AddMessage(const std::string& message);
  // Shows the waiting lines now.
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

  const toolkit::Clock& clock_;
  QStringList pending_;  // newest last
  int lineCount_ = 0;
  QTimer flushTimer_;
  QMenu* menu_;
};

}  // namespace traffic
