// The dialog tests run in one QApplication on the offscreen platform, with
// their own empty configuration folder so no real settings file is read.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir configuracion;
  qputenv("XDG_CONFIG_HOME", configuracion.path().toLocal8Bit());
  qputenv("XDG_CONFIG_DIRS", (configuracion.path() + "/sistema").toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    static QTemporaryDir ejecucion;
    qputenv("XDG_RUNTIME_DIR", ejecucion.path().toLocal8Bit());
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
