/*
 * Stores a help context on any Qt object as a dynamic property and works out which context an F1
 * press means. ContextHelp installs itself as an application-wide event filter when built. On a
 * plain F1 sent to a widget, it resolves the context with ContextFor, emits helpRequested and
 * consumes the key.
 */
#include "helpview/ContextHelp.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace helpview {

void SetHelpContext(QObject* object, const QVariant& context) { object->setProperty(HelpContextProperty, context); }

QString HelpContextOf(const QObject* object) {
  // A null object, or one without the property, gives an invalid variant and so an empty string.
  const QVariant context = object ? object->property(HelpContextProperty) : QVariant();
  return context.isValid() ? context.toString() : QString();
}

QString ContextFor(const QObject* receiver) {
  if (const auto* menu = qobject_cast<const QMenu*>(receiver)) {
    // In an open menu, the highlighted item wins, then the menu's own action. Only then does the
    // parent walk start.
    if (const QString item = HelpContextOf(menu->activeAction()); !item.isEmpty()) return item;
    if (const QString own = HelpContextOf(menu->menuAction()); !own.isEmpty()) return own;
  }
  // The first non-empty context going upward wins, so a control's own context shadows its
  // window's.
  for (const QObject* object = receiver; object; object = object->parent()) {
    if (const QString context = HelpContextOf(object); !context.isEmpty()) return context;
  }
  return {};
}

ContextHelp::ContextHelp(QObject* parent) : QObject(parent) { QCoreApplication::instance()->installEventFilter(this); }

// Every key press passes here first, whichever window has the keyboard; only a plain F1
// is taken.
bool ContextHelp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  emit helpRequested(ContextFor(watched));
  // Returning true consumes the F1, so the widget with the keyboard never sees it.
  return true;
}

}  // namespace helpview
