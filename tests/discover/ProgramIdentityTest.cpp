// Discover as the desktop sees it: desktop entry, organisation and the built-in icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

#include "discover/ProgramIdentity.h"

using namespace discover;

TEST(ProgramIdentity, DesktopEntryOrganisationAndIcon) {
  SetProgramIdentity();
  EXPECT_EQ(QGuiApplication::desktopFileName(), "net.sensornet.Discover");
  EXPECT_FALSE(QApplication::organizationName().isEmpty());
  ASSERT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_FALSE(ProgramIcon().pixmap(48, 48).isNull()) << "the built-in SVG needs Qt's SVG plugins (libqt6svg6)";
}
