// Every control test runs inside one QApplication on the offscreen platform,
// with a fixed palette so that the system colours have known values.
#include "Lienzo.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EntornoQt : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
      const QString dir = QDir::tempPath() + "/telvio-controls-tests";
      QDir().mkpath(dir);
      QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    app_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setPalette(paletaDePrueba());
  }
  void TearDown() override { app_.reset(); }

  // The classic desktop's colours, so that tests can name exact pixels.
  static QPalette paletaDePrueba() {
    QPalette p;
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    return p;
  }

 private:
  int argc_ = 1;
  char nombre_[16] = "controls_tests";
  char* argv_[2] = {nombre_, nullptr};
  std::unique_ptr<QApplication> app_;
};

const auto* const registro = ::testing::AddGlobalTestEnvironment(new EntornoQt);

}  // namespace
