// The mail tests need a QApplication: the client shows a progress dialog and
// delivers status lines through the GUI thread's event loop.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // No screen is needed, nor wanted: the dialog is checked, not looked at.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
