// Entry of the end-to-end tests: a real QApplication on the display the test runs under
// (xvfb-run gives a virtual X server), then GoogleTest.
#include <gtest/gtest.h>
#include <QApplication>

#include "windows/app_startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  orv::init_application();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
