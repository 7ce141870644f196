#pragma once
// TCP/IP connection dialog: host and port as typed; the caller converts them.
#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace traffic {

// What the TCP/IP dialog gives back, as typed.
struct TcpChoice {
  std::string Host;
  std::string PortText;
};

class TcpDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 21;

  explicit TcpDialog(QWidget* parent = nullptr);

  TcpChoice Choice() const;
  // Shows the dialog modally; nullopt unless confirmed with OK.
  std::optional<TcpChoice> Ask();

 private:
  QLineEdit* address_;
  QLineEdit* port_;
};

}  // namespace traffic
