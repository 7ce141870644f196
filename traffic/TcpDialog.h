#pragma once
// TCP/IP connection dialog: host and port as typed; the link converts them.
#include <QDialog>
#include <optional>

#include "traffic/links/ReceiverLink.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace traffic {

class TcpDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 21;

  explicit TcpDialog(QWidget* parent = nullptr);

  TcpChoice Choice() const;
  // Shows the dialog modally; nullopt unless confirmed with OK.
  std::optional<TcpChoice> Ask();

  QLabel* lblIp;
  QLineEdit* edtIp;
  QLabel* lblPort;
  QLineEdit* edtPort;
  QLabel* Label1;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

}  // namespace traffic
