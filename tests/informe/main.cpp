// The report's tests start server processes (Dovecot, aiosmtpd) with QProcess
// and drive the desktop mode's progress window.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // No screen is needed, nor wanted: the window is checked, not looked at.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
