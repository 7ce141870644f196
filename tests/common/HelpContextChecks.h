#pragma once
// The check both programs' help tests make: every help context that a window, its
// children and its dialogs carry has its place in the compiled-in pages, and every
// context of the table is carried by something.
#include <gtest/gtest.h>

#include <QObject>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include "helpview/ContextHelp.h"
#include "helpview/core/HelpIndex.h"

// tops and all their children; gives back the contexts they carry.
inline std::set<std::string> ExpectEveryHelpContextHasItsPlace(const helpview::HelpIndex& index,
                                                               std::initializer_list<const QObject*> tops) {
  QList<const QObject*> objects;
  for (const QObject* top : tops) {
    objects << top;
    for (const QObject* child : top->findChildren<QObject*>()) objects << child;
  }
  std::set<std::string> carried;
  for (const QObject* object : objects) {
    const QString context = helpview::HelpContextOf(object);
    if (context.isEmpty()) continue;
    carried.insert(context.toStdString());
    const std::optional<std::string> target = index.ContextTarget(context.toStdString());
    EXPECT_TRUE(target) << "context " << context.toStdString() << " of " << object->objectName().toStdString()
                        << " is not in contexts.txt";
    if (target) {
      EXPECT_TRUE(index.TargetExists(*target)) << *target;
    }
  }
  // And no context in the table that nothing carries.
  for (const helpview::ContextEntry& context : index.Contexts())
    EXPECT_TRUE(carried.contains(context.Key)) << context.Key;
  return carried;
}
