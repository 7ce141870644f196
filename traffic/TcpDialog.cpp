/*
 * Builds the fixed-size TCP/IP dialog: an address field and a port field filled with default
 * values, on a grid with a hint beside the port. Ask runs it modally and, on OK, Choice hands back
 * both texts unchecked for the caller to convert.
 */
#include "traffic/TcpDialog.h"

#include "traffic/Latin1Text.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "traffic/DialogParts.h"

namespace traffic {

namespace {
// Labels get object names so they can be found by name.
QLabel* NamedLabel(const char* text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}
}  // namespace

TcpDialog::TcpDialog(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "TCP/IP", HelpContext);

  QLabel* addressLabel = NamedLabel("IP Address", "addressLabel", this);
  address_ = new QLineEdit("192.168.1.55", this);
  address_->setObjectName("address");
  addressLabel->setBuddy(address_);
  QLabel* portLabel = NamedLabel("Port", "portLabel", this);
  port_ = new QLineEdit("1000", this);
  port_->setObjectName("port");
  portLabel->setBuddy(port_);
  QLabel* portHint = NamedLabel("(default 1000)", "portHint", this);

  QDialogButtonBox* buttons = AddOkCancelRow(this);

  auto* grid = new QGridLayout;
  grid->addWidget(addressLabel, 0, 0);
  // The address spans both columns, as wide as the port field and its hint together.
  grid->addWidget(address_, 1, 0, 1, 2);
  grid->addWidget(portLabel, 2, 0);
  grid->addWidget(port_, 3, 0);
  grid->addWidget(portHint, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Only the address is trimmed: the port text reaches the caller as typed, spaces included.
TcpChoice TcpDialog::Choice() const { return {FromLatin1(address_->text().trimmed()), FromLatin1(port_->text())}; }

std::optional<TcpChoice> TcpDialog::Ask() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  return Choice();
}

}  // namespace traffic
