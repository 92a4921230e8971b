// The report's tests start server processes (Dovecot, aiosmtpd) with QProcess
// and drive the desktop mode's progress window.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
