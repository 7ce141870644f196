#include "traffic/TcpDialog.h"
#include "traffic/DialogParts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace traffic {

TcpDialog::TcpDialog(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "TCP/IP", HelpContext);

  lblIp = new QLabel("IP Address", this);
  edtIp = new QLineEdit("192.168.1.55", this);
  lblIp->setBuddy(edtIp);
  lblPort = new QLabel("Port", this);
  edtPort = new QLineEdit("1000", this);
  lblPort->setBuddy(edtPort);
  Label1 = new QLabel("(default 1000)", this);

  QDialogButtonBox* buttons = AddOkCancelRow(this, btnOk, btnCancel);

  auto* grid = new QGridLayout;
  grid->addWidget(lblIp, 0, 0);
  grid->addWidget(edtIp, 1, 0, 1, 2);
  grid->addWidget(lblPort, 2, 0);
  grid->addWidget(edtPort, 3, 0);
  grid->addWidget(Label1, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TcpChoice TcpDialog::Choice() const {
  return {edtIp->text().trimmed().toLatin1().toStdString(), edtPort->text().toLatin1().toStdString()};
}

std::optional<TcpChoice> TcpDialog::Ask() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  return Choice();
}

}  // namespace traffic
