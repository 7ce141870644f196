#pragma once
// The foot of Discover's window: what needs the user's attention (a port in use, a
// settings file that was not read, requests that cannot be sent ...), one line each,
// above a status bar that tells what discovery is doing and how many replies it ignored.
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QStatusBar;

namespace discover {

class StatusPanel : public QWidget {
  Q_OBJECT
 public:
  explicit StatusPanel(QWidget* parent = nullptr);

  void ShowActivity(const QString& text);
  void ShowIgnored(const QString& text, const QString& detail);
  // Hidden while there is nothing to tell.
  void ShowProblems(const QStringList& lines);

 private:
  QLabel* problemLabel_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* activityLabel_ = nullptr;
  QLabel* ignoredLabel_ = nullptr;
};

}  // namespace discover
