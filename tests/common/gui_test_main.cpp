#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// gtest_discover_tests runs this binary at build time, often without a display.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
