#pragma once
// About box: program, version, maker, the maker's web address and a link to the help.
#include <QDialog>

class QLabel;
class QUrl;

namespace traffic {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 26;

  explicit AboutDialog(QWidget* parent = nullptr);

  // Clicking the web address: opens it in the desktop's browser, or says it cannot.
  void OpenWebAddress();

 signals:
  // The help link was clicked; the box has closed.
  void helpRequested();

 protected:
  // Hands an address to the desktop; tests put their own in its place.
  virtual bool OpenUrl(const QUrl& url);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* webAddress_;
};

// "version " and the major and minor number of the project's version.
QString VersionText();

}  // namespace traffic
