// The window tests need one QApplication for the whole program, with the
// toolkit's Spanish texts as the program installs them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "PrTelvio.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests re-run this program rather than fork a process with Qt's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Real widgets without a screen, also when ctest lists the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The toolkit's own settings (the file dialog's columns) go to a folder of
  // the run's own, not to the user's.
  QTemporaryDir configuracion;
  qputenv("XDG_CONFIG_HOME", configuracion.path().toLocal8Bit());
  QApplication app(argc, argv);
  telvio::instalaTextosEspanoles(app);
  return RUN_ALL_TESTS();
}
