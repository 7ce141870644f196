#pragma once
// About box: program, version, maker and the maker's web address.
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QUrl;

namespace traffic {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 26;

  explicit AboutDialog(QWidget* parent = nullptr);

  // Opens a web address in the desktop's browser; replaceable so tests open nothing.
  std::function<bool(const QUrl&)> OpenUrl;

  void FormCreate();
  void LBURLClick();

  QLabel* ProgramIcon;
  QFrame* Panel1;
  QLabel* Label1;
  QLabel* Label3;
  QLabel* Label2;
  QFrame* Panel2;
  QLabel* LBAddress1;
  QLabel* LBAddress2;
  QLabel* LBAddress3;
  QLabel* LBURL;
  QPushButton* Button1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace traffic
