// What the self-drawn controls tell a screen reader as it happens: each
// control raises its own accessibility events, caught here where the toolkit
// would hand them to the desktop's bridge. The toolkit passes events on only
// while that bridge is up, so these tests run on X with the desktop's
// accessibility bus (bus_accesible.sh), not on the offscreen platform.
#include "Accesibilidad.h"
#include "JCheck.h"
#include "JLSelPanel.h"
#include "LCDControl.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Aviso {
  QObject* objeto;
  QAccessible::Event tipo;
  int hijo;
  QAccessible::State cambiados;  // of a state change
  QVariant valor;                // of a value change
};

std::vector<Aviso>& avisos() {
  static std::vector<Aviso> lista;
  return lista;
}

void anotaAviso(QAccessibleEvent* e) {
  Aviso a{e->object(), e->type(), e->child(), {}, {}};
  if (e->type() == QAccessible::StateChanged)
    a.cambiados = static_cast<QAccessibleStateChangeEvent*>(e)->changedStates();
  if (e->type() == QAccessible::ValueChanged) a.valor = static_cast<QAccessibleValueChangeEvent*>(e)->value();
  avisos().push_back(a);
}

class AvisosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instalaAccesibilidad();  // as the program does before its first window
    anterior_ = QAccessible::installUpdateHandler(anotaAviso);
    // The layer comes up once the toolkit has found the accessibility bus.
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
        << "no accessibility layer on the platform " << qPrintable(qGuiApp->platformName());
    ventana.resize(400, 500);
    ventana.show();
    ventana.activateWindow();  // there is no window manager to do it
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    avisos().clear();
  }
  void TearDown() override { QAccessible::installUpdateHandler(anterior_); }
  // What `objeto` told of the kind `tipo`, in order.
  static std::vector<Aviso> de(QObject* objeto, QAccessible::Event tipo) {
    std::vector<Aviso> r;
    for (const Aviso& a : avisos())
      if (a.objeto == objeto && a.tipo == tipo) r.push_back(a);
    return r;
  }

  QWidget ventana;

 private:
  QAccessible::UpdateHandler anterior_ = nullptr;
};

TEST_F(AvisosTest, ThePanelTellsNewRowsAndTheHighlightMovingAsTheCurrentItem) {
  auto* panel = new TSelPanel(&ventana);
  panel->setGeometry(48, 17, 249, 448);
  panel->setFont(fuenteDeAltura("Comic Sans MS", -16));
  panel->show();
  panel->setStringListValues({"casa", "perros", "deshacer"});
  EXPECT_EQ(de(panel, QAccessible::ObjectReorder).size(), 1u);
  panel->anadeFila("sol");
  EXPECT_EQ(de(panel, QAccessible::ObjectReorder).size(), 2u);
  QTest::qWait(0);  // the paint the new row asked for

  QTest::mouseMove(panel, QPoint(100, 70));  // over row 2, the panel without the focus
  ASSERT_TRUE(QTest::qWaitFor([&] { return !de(panel, QAccessible::Selection).empty(); }, 5000));
  ASSERT_EQ(de(panel, QAccessible::Selection).size(), 1u);
  EXPECT_EQ(de(panel, QAccessible::Selection).back().hijo, 2);
  for (const Aviso& a : de(panel, QAccessible::Focus)) EXPECT_EQ(a.hijo, -1) << "no row has the focus";

  panel->setFocus(Qt::TabFocusReason);
  QTest::keyClick(panel, Qt::Key_Home);
  ASSERT_EQ(de(panel, QAccessible::Selection).size(), 2u);
  EXPECT_EQ(de(panel, QAccessible::Selection).back().hijo, 0);
  ASSERT_FALSE(de(panel, QAccessible::Focus).empty());
  EXPECT_EQ(de(panel, QAccessible::Focus).back().hijo, 0);
}

TEST_F(AvisosTest, TheCheckBoxTellsEachNewStateOnce) {
  auto* casilla = new TJCheck(&ventana);
  casilla->show();
  casilla->setChecked(true);
  casilla->setChecked(true);  // no change, nothing to tell
  casilla->setState(cbGrayed);
  const std::vector<Aviso> cambios = de(casilla, QAccessible::StateChanged);
  ASSERT_EQ(cambios.size(), 2u);
  for (const Aviso& a : cambios) {
    EXPECT_TRUE(a.cambiados.checked);
    EXPECT_TRUE(a.cambiados.checkStateMixed);
  }
}

TEST_F(AvisosTest, TheGaugeTellsTheValuesItTakes) {
  auto* lcd = new TLCDControl(&ventana);
  lcd->show();
  for (int n : {57, 150, 57, 100}) lcd->setNumber(n);  // 150 is above the maximum; 57 again is no change
  std::vector<int> valores;
  for (const Aviso& a : de(lcd, QAccessible::ValueChanged)) valores.push_back(a.valor.toInt());
  EXPECT_EQ(valores, (std::vector<int>{57, 100}));
}

}  // namespace
