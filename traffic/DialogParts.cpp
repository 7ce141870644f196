/*
 * Helpers that give a fixed-size dialog its title, frame and help topic, and build its OK and
 * Cancel buttons in a button box returned for the caller to place.
 */
#include "traffic/DialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "helpview/ContextHelp.h"

namespace traffic {

void SetUpFixedDialog(QDialog* dialog, const char* title, int helpContext) {
  dialog->setWindowTitle(title);
  // CustomizeWindowHint with only the title and close hints leaves out minimize and maximize.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
  helpview::SetHelpContext(dialog, helpContext);
}

QDialogButtonBox* AddOkCancelRow(QDialog* dialog) {
  auto* ok = new QPushButton("&OK", dialog);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", dialog);
  cancel->setObjectName("cancelButton");
  auto* buttons = new QDialogButtonBox(dialog);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  // Buttons are wired straight to accept and reject; all three widgets are children of the dialog,
  // which deletes them.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace traffic
