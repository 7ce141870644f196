#pragma once
// TCP/IP connection dialog: host and port as typed; the link converts them.
#include <QDialog>
#include <optional>

#include "TConn.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace traffic {

class TfrmConnTcp : public QDialog {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 21;

  explicit TfrmConnTcp(QWidget* parent = nullptr);

  TTcpChoice Choice() const;
  // Shows the dialog modally; nullopt unless confirmed with OK.
  std::optional<TTcpChoice> Ask();

  QLabel* lblIp;
  QLineEdit* edtIp;
  QLabel* lblPort;
  QLineEdit* edtPort;
  QLabel* Label1;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

}  // namespace traffic
