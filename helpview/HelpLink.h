#pragma once
// The link of an About box that leads to the help: a label named "helpLink" whose link
// closes the box, accepted, and then has it announce that help was asked for.
#include <QDialog>
#include <QLabel>
#include <QString>

namespace helpview {

// html holds the link (<a href="help">...</a>); helpRequested is the box's own signal.
template <class Dialog>
QLabel* NewHelpLink(const QString& html, Dialog* dialog, void (Dialog::*helpRequested)()) {
  auto* link = new QLabel(html, dialog);
  link->setObjectName("helpLink");
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  QObject::connect(link, &QLabel::linkActivated, dialog, [dialog, helpRequested] {
    dialog->accept();
    (dialog->*helpRequested)();  // emits the signal
  });
  return link;
}

}  // namespace helpview
