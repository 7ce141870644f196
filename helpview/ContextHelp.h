#pragma once
// Context help: controls, windows and menu items carry a help context (a number in
// Traffic, a name in Discover) as their "HelpContext" property; F1 asks for the context
// of the control that has the keyboard, of the menu item under the mouse in an open
// menu, or else of the nearest window or parent that carries one.
#include <QObject>
#include <QString>
#include <QVariant>

namespace helpview {

inline constexpr char HelpContextProperty[] = "HelpContext";

void SetHelpContext(QObject* object, const QVariant& context);
// An object's own context as text; "" when it carries none.
[[nodiscard]] QString HelpContextOf(const QObject* object);
// The context F1 means when it reaches receiver: an open menu's highlighted item's, the
// menu's own, else receiver's or its nearest parent's; "" when none carries one.
[[nodiscard]] QString ContextFor(const QObject* receiver);

// Watches the whole application for F1 and announces which context it asks for.
class ContextHelp : public QObject {
  Q_OBJECT
 public:
  // Installs itself on the application; parent ends it.
  explicit ContextHelp(QObject* parent);

 signals:
  void helpRequested(const QString& context);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace helpview
