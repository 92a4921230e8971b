// What the self-drawn controls tell a screen reader, read through the
// accessibility interfaces the toolkit hands out for them.
#include "Accesibilidad.h"
#include "JCheck.h"
#include "JLSelPanel.h"
#include "JLabel.h"
#include "LCDControl.h"
#include "roundbut.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test puts a control on the fixture's window, gets its accessible object through interfaz
// and compares what that object answers with what the control was given, often changing the
// control and asking the same object again. The control belongs to the window, which deletes it.
// interfaz marks the test as failed on a null result but still returns it, so a caller that goes
// on to use the pointer stops first with ASSERT_NE.
QAccessibleInterface* interfaz(QObject* o) {
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
  EXPECT_NE(i, nullptr) << o->metaObject()->className();
  return i;
}

class AccesibilidadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instalaAccesibilidad();  // as the program does before its first window
    ventana.resize(400, 500);
    ventana.show();
    // Keyboard focus goes to a widget only in the active window, and the focused row below depends
    // on it. A failed assertion here skips the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  }
  QWidget ventana;
};

TEST_F(AccesibilidadTest, ThePanelIsAListOfItsWordsWithTheHighlightedOneCurrent) {
  auto* panel = new TSelPanel(&ventana);
  panel->setGeometry(48, 17, 249, 448);
  panel->setFont(fuenteDeAltura("Comic Sans MS", -16));
  panel->setStringListValues({"casa", "perros", "deshacer"});
  panel->show();
  QAccessibleInterface* lista = interfaz(panel);
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(lista->role(), QAccessible::List);
  ASSERT_EQ(lista->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* item = lista->child(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), panel->StringListValues()[i]);
    EXPECT_EQ(item->parent(), lista);
    // Parent, child and index must agree, since a reader walks the tree in both directions.
    EXPECT_EQ(lista->indexOfChild(item), i);
    EXPECT_EQ(item->state().selected, i == 0) << "row 0 is highlighted until the pointer moves";
    // Rows are 32 pixels high, in screen coordinates. Row 0 gives up its top pixel, so it covers y
    // 1 to 31, while row 2 covers 64 to 95.
    EXPECT_EQ(item->rect(),
              QRect(panel->mapToGlobal(QPoint(0, i == 0 ? 1 : 32 * i)), QSize(249, i == 0 ? 31 : 32)));
  }
  // y = 70 falls in row 2, because 70 / 32 is 2. childAt takes screen coordinates, hence the
  // mapping.
  EXPECT_EQ(lista->childAt(panel->mapToGlobal(QPoint(100, 70)).x(), panel->mapToGlobal(QPoint(100, 70)).y()),
            lista->child(2));
  // Row 0 is highlighted, yet no row counts as focused while the panel itself lacks the focus.
  EXPECT_EQ(lista->focusChild(), nullptr);

  panel->setFocus(Qt::TabFocusReason);
  QTest::keyClick(panel, Qt::Key_End);
  EXPECT_TRUE(lista->child(2)->state().selected);
  EXPECT_TRUE(lista->child(2)->state().focused);
  EXPECT_FALSE(lista->child(0)->state().selected);
  EXPECT_EQ(lista->focusChild(), lista->child(2));

  // Pressing an item chooses its word as a click does.
  QStringList elegidas;
  // Word and number are joined in one string. Child 1 gives "perros2", so the signal's number is
  // one more than the child's index, and the single entry shows that it came only once.
  QObject::connect(panel, &TSelPanel::OnChange,
                   [&](TSelPanel*, const QString& v, int i) { elegidas << v + QString::number(i); });
  QAccessibleActionInterface* acciones = lista->child(1)->actionInterface();
  ASSERT_NE(acciones, nullptr);
  acciones->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(elegidas, QStringList{"perros2"});

  // Rows that go away leave no item behind.
  panel->setStringListValues({"sol"});
  // The list's interface is kept across the change and counts the rows anew; an index past the
  // last row gives null.
  EXPECT_EQ(lista->childCount(), 1);
  EXPECT_EQ(lista->child(0)->text(QAccessible::Name), "sol");
  EXPECT_EQ(lista->child(1), nullptr);
}

TEST_F(AccesibilidadTest, CheckBoxesTellTheirStateAndTheirCaptionOrGivenName) {
  auto* casilla = new TJCheck(&ventana);
  casilla->setCaption("Recordar");
  casilla->show();
  QAccessibleInterface* i = interfaz(casilla);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->role(), QAccessible::CheckBox);
  EXPECT_EQ(i->text(QAccessible::Name), "Recordar");
  const struct {
    TCheckBoxState estado;
    // The grayed state reads as mixed and not as checked. The unchecked case stays last because
    // the toggle after the loop must start from it to end up checked.
    bool marcada, mixta;
  } casos[] = {{cbChecked, true, false}, {cbGrayed, false, true}, {cbUnchecked, false, false}};
  for (const auto& c : casos) {
    casilla->setState(c.estado);
    EXPECT_TRUE(i->state().checkable);
    EXPECT_EQ(i->state().checked, c.marcada) << c.estado;
    EXPECT_EQ(i->state().checkStateMixed, c.mixta) << c.estado;
  }
  i->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(casilla->Checked());

  // With no caption set, the accessible name takes its place.
  auto* sinTitulo = new TJCheck(&ventana);
  sinTitulo->setAccessibleName("deshacer");
  EXPECT_EQ(interfaz(sinTitulo)->text(QAccessible::Name), "deshacer");
}

TEST_F(AccesibilidadTest, GlyphButtonsArePushButtonsNamedWithoutAmpersandWithTheirAccelerator) {
  // The letter after a single ampersand gives the Alt shortcut and the leading space is dropped
  // from the name. A doubled ampersand is one literal character and gives no shortcut.
  const struct {
    const char* titulo;
    const char* nombre;
    QKeySequence atajo;
  } casos[] = {
      {" &Palabras", "Palabras", QKeySequence(Qt::ALT | Qt::Key_P)},
      {"&Datos Alumno", "Datos Alumno", QKeySequence(Qt::ALT | Qt::Key_D)},
      {"Tom && Jerry", "Tom & Jerry", QKeySequence()},
  };
  for (const auto& c : casos) {
    auto* boton = new TRoundButton(QString::fromUtf8(c.titulo), &ventana);
    QAccessibleInterface* i = interfaz(boton);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::Button);
    EXPECT_EQ(i->text(QAccessible::Name), c.nombre);
    const QString atajo = c.atajo.toString(QKeySequence::NativeText);
    EXPECT_EQ(i->text(QAccessible::Accelerator), atajo) << c.titulo;
    QAccessibleActionInterface* acciones = i->actionInterface();
    ASSERT_NE(acciones, nullptr);
    ASSERT_TRUE(acciones->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Without a shortcut the list must be empty, not hold one empty string.
    EXPECT_EQ(acciones->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              atajo.isEmpty() ? QStringList{} : QStringList{atajo});
    bool pulsado = false;
    QObject::connect(boton, &QAbstractButton::clicked, [&] { pulsado = true; });
    acciones->doAction(QAccessibleActionInterface::pressAction());
    // The toolkit may animate the press and emit clicked later, so the test runs the event loop
    // for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pulsado; }, 2000)) << c.titulo;
  }
}

TEST_F(AccesibilidadTest, TheHoverLabelIsALabelWithItsCaption) {
  auto* etiqueta = new TJLabel(&ventana);
  etiqueta->setCaption(QString::fromUtf8("Estadística"));
  QAccessibleInterface* i = interfaz(etiqueta);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->role(), QAccessible::StaticText);
  EXPECT_EQ(i->text(QAccessible::Name), QString::fromUtf8("Estadística"));
}

TEST_F(AccesibilidadTest, TheHoverLabelIsReadAsItIsDrawnEvenWhenItLooksLikeMarkup) {
  auto* etiqueta = new TJLabel(&ventana);
  // Tags and single ampersands stay in the name, unlike in a button's title, where an ampersand
  // marks the shortcut.
  for (const char* caption : {"<b>2º</b> ESO", "Tom & Jerry", "a < b"}) {
    etiqueta->setCaption(QString::fromUtf8(caption));
    EXPECT_EQ(interfaz(etiqueta)->text(QAccessible::Name), QString::fromUtf8(caption));
  }
}

TEST_F(AccesibilidadTest, TheGaugeIsAMeterWhoseValueIsItsNumber) {
  auto* lcd = new TLCDControl(&ventana);
  lcd->setAccessibleName("%Aciertos");
  QAccessibleInterface* i = interfaz(lcd);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->role(), QAccessible::ProgressBar);
  EXPECT_EQ(i->text(QAccessible::Name), "%Aciertos");
  QAccessibleValueInterface* valor = i->valueInterface();
  ASSERT_NE(valor, nullptr);
  for (int n : {0, 57, 100}) {
    lcd->setNumber(n);
    EXPECT_EQ(valor->currentValue().toInt(), n);
    // The text form is the bare number, so 57 reads "57" with no percent sign.
    EXPECT_EQ(i->text(QAccessible::Value), QString::number(n));
  }
  lcd->setNumber(150);  // above the maximum: ignored by the gauge, so by its reader too
  // The loop ended on 100, so that is the value still held after 150 is refused.
  EXPECT_EQ(valor->currentValue().toInt(), 100);
  EXPECT_EQ(valor->minimumValue().toInt(), 0);
  EXPECT_EQ(valor->maximumValue().toInt(), 100);
}

}  // namespace
