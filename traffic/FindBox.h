#pragma once
// The Find box above the sensor list: what is typed is announced as it changes; Esc
// clears it (and so shows every row again).
#include <QLineEdit>

namespace traffic {

class FindBox : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr const char* HelpContext = "find";

  explicit FindBox(QWidget* parent = nullptr);

  // Ctrl+F: the focus here, the text selected for typing over.
  void TakeFocus();

 signals:
  void findRequested(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace traffic
