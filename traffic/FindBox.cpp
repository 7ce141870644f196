/*
 * A line edit whose every text change is re-emitted as findRequested, with Escape clearing a
 * non-empty text instead of passing the key on.
 */
#include "traffic/FindBox.h"

#include <QKeyEvent>

#include "helpview/ContextHelp.h"

namespace traffic {

FindBox::FindBox(QWidget* parent) : QLineEdit(parent) {
  setObjectName("findBox");
  helpview::SetHelpContext(this, HelpContext);
  setPlaceholderText(QStringLiteral("Find (serial number, name or kind)  Ctrl+F"));
  setClearButtonEnabled(true);
  setToolTip(
      QStringLiteral("Shows only the sensors whose serial number, name or kind contains every word "
                     "typed.\nThe statistics go on for all sensors. Esc shows all again."));
  // Clearing, by Esc or by the clear button, changes the text too, so it is announced as an empty
  // search.
  connect(this, &QLineEdit::textChanged, this, &FindBox::findRequested);
}

void FindBox::TakeFocus() {
  setFocus(Qt::ShortcutFocusReason);
  selectAll();
}

void FindBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
    clear();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace traffic
