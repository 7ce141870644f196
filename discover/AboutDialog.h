#pragma once
// About box: the program, the version it was built as, its maker, and a link that opens
// the help.
#include <QDialog>

namespace discover {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

 signals:
  // The help link was clicked; the box has closed.
  void helpRequested();
};

}  // namespace discover
