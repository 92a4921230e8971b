// One whole session of the program as a pupil lives it, from PrTelvio to the
// closed window: the word file, every word analysed and corrected, the
// statistics, the pupil's data, the results mail to a real SMTPS server, the
// end. In the sanitizer build this program runs under LeakSanitizer, which
// fails it at exit if anything allocated during the session was lost.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "Espera.h"
#include "AjustesPrueba.h"
#include "CampoRespuesta.h"
#include "CorreoMime.h"
#include "DatosTelvio.h"
#include "JLSelPanel.h"
#include "PrTelvio.h"
#include "ServidorPrueba.h"
#include "Texto.h"
#include "UnitTelvio.h"

namespace {

using telvio::prueba::Certificados;
using telvio::prueba::ServidorSmtp;

constexpr const char* kUsuario = "resultados@colegio.example";
constexpr const char* kPassword = "clave-de-prueba";

// Types a text into a control one key per character, accented letters included.
void teclea(QWidget* destino, const QString& texto) {
  for (const QChar c : texto) {
    const auto tecla = static_cast<Qt::Key>(c.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, destino, tecla, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, destino, tecla, QString(c), Qt::NoModifier);
  }
}

// The pupil's hands on the window.
class Alumno {
 public:
  explicit Alumno(TPagesDlg& v) : v_(v) {}

  template <class T = QWidget>
  T* w(const QString& nombre) {
    T* c = v_.findChild<T*>(nombre);
    if (!c) ADD_FAILURE() << "no control " << nombre.toStdString();
    return c;
  }

  void pulsaFila(int fila) {
    auto* panel = w<TSelPanel>(QStringLiteral("SelPanel1"));
    ASSERT_TRUE(espera(
        [&] { return panel->isVisible() && panel->height() == 32 * panel->StringListValues().size(); }));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(120, 32 * fila + 16));
  }
  void pulsaPestana(int indice) {
    QTabBar* pestanas = w<QTabWidget>(QStringLiteral("PageControl1"))->tabBar();
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(indice).center());
  }
  void pulsa(const QString& boton) { QTest::mouseClick(w<QAbstractButton>(boton), Qt::LeftButton); }
  // Types each answer into its field and leaves it with Enter.
  void contesta(const QStringList& respuestas) {
    QTest::mouseClick(w<CampoRespuesta>(QStringLiteral("RichEdit1"))->viewport(), Qt::LeftButton);
    for (const QString& r : respuestas) {
      QWidget* foco = QApplication::focusWidget();
      teclea(foco, r);
      QTest::keyClick(foco, Qt::Key_Return);
    }
  }

 private:
  TPagesDlg& v_;
};

// The keyboard only: keys go to whatever holds the focus, as on a desktop.
class Teclado {
 public:
  explicit Teclado(TPagesDlg& v) : v_(v) {}

  QWidget* foco() {
    QWidget* f = QApplication::focusWidget();
    if (!f) ADD_FAILURE() << "nothing holds the focus";
    return f;
  }
  void pulsa(Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
    if (QWidget* f = foco()) QTest::keyClick(f, tecla, modificadores);
  }
  void escribe(const QString& texto) {
    if (QWidget* f = foco()) teclea(f, texto);
  }
  // Tab until the control named `nombre` holds the focus; false when a round
  // of the tab order never reaches it.
  bool tabulaHasta(const QString& nombre) {
    for (int i = 0; i < 40; ++i) {
      if (QWidget* f = QApplication::focusWidget(); f && f->objectName() == nombre) return true;
      pulsa(Qt::Key_Tab);
    }
    return false;
  }
  bool tabulaHastaPestanas() {
    QTabBar* pestanas = v_.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
    for (int i = 0; i < 40 && QApplication::focusWidget() != pestanas; ++i) pulsa(Qt::Key_Tab);
    return QApplication::focusWidget() == pestanas;
  }
  // The answers, each field left with Enter.
  void contesta(const QStringList& respuestas) {
    for (const QString& r : respuestas) {
      escribe(r);
      pulsa(Qt::Key_Return);
    }
  }
  // On the word panel: Down `fila` times from the top, then Enter.
  void eligePalabra(int fila) {
    ASSERT_TRUE(tabulaHasta(QStringLiteral("SelPanel1")));
    pulsa(Qt::Key_Home);
    for (int i = 0; i < fila; ++i) pulsa(Qt::Key_Down);
    pulsa(Qt::Key_Return);
  }

 private:
  TPagesDlg& v_;
};

// The school's settings pointing at a throwaway SMTPS server, the program's
// modal questions answered, and what the session leaves behind.
class SesionCompleta : public ::testing::Test {
 protected:
  void SetUp() override {
    configuracion.escribeUsuario(
        QStringLiteral("[correo]\nHost=localhost\nPort=%1\nUsername=%2\nPassword=%3\n"
                       "From=telvio@colegio.example\nRecipients=profesora@colegio.example\n"
                       "CaFile=%4\nConnectTimeout=5\nTimeout=30\n")
            .arg(servidor.puerto())
            .arg(QLatin1String(kUsuario), QLatin1String(kPassword), certificados.ca())
            .toUtf8());

    arranque.opciones.pideFichero = [](const QString&, const QString&) -> std::optional<QString> {
      return QStringLiteral(TELVIO_FIXTURES "/ejemplo.txt");
    };
    arranque.opciones.mensaje = [this](const QString&, const QString& titulo) { mensajes.push_back(titulo); };
    arranque.opciones.error = [this](const QString& t) { errores.push_back(t); };
    arranque.opciones.confirmaSalida = [] { return TPagesDlg::Salida::Salir; };
    arranque.opciones.termina = [this](int codigo) { terminado = codigo; };
  }

  // Runs the program with `sesion` started from its event loop, as the
  // pupil's actions would be; the session ends by closing the window.
  void ejecuta(std::function<void(TPagesDlg&)> sesion) {
    arranque.alMostrarse = [this, sesion](TPagesDlg& v) {
      QTimer::singleShot(0, &v, [this, sesion, &v] {
        sesion(v);
        final = v.motor().estado();
        v.close();
      });
      // Whatever happens in the session, the program ends.
      QTimer::singleShot(120000, &v, [&v] { v.close(); });
    };
    static int argc = 1;
    static char nombre[] = "PrTelvio";
    static char* argv[] = {nombre, nullptr};
    EXPECT_EQ(telvio::PrTelvio(argc, argv, std::move(arranque)), 0);
  }

  // Two words right, the pupil's data given, the results mailed once.
  void compruebaSesionEnviada() {
    EXPECT_FALSE(terminado.has_value());
    EXPECT_TRUE(errores.empty()) << errores.front().toStdString();
    EXPECT_EQ(final.TotalAciertos, 6);
    EXPECT_EQ(final.TotalFallos, 0);
    EXPECT_EQ(final.NombreAlumno, "Ana P\xE9rez");
    EXPECT_TRUE(final.ResultadosEnviados);
    EXPECT_EQ(mensajes, std::vector<QString>{QStringLiteral("Mensaje de correo:")});
    const auto recibidos = servidor.registro().mensajes;
    ASSERT_EQ(recibidos.size(), 1);
    // The text line first, then the pupil's answers attached.
    telvio::CorreoMime leido;
    std::string error;
    ASSERT_TRUE(telvio::leeCorreoMime(recibidos[0].datos.toStdString(), leido, error)) << error;
    ASSERT_EQ(leido.partes.size(), 2u);
    EXPECT_EQ(QString::fromStdString(leido.partes[0].datos),
              QStringLiteral("Ana P\u00e9rez, 2\u00ba B  ejemplo.txt = Aciertos: 100% Fallos:0%\r\n"));
    EXPECT_EQ(leido.partes[1].tipo, "text/csv");
  }

  static TDatosBox* dialogoDatos() {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == QLatin1String("DatosBox")) return qobject_cast<TDatosBox*>(t);
    return nullptr;
  }

  Certificados certificados;
  ServidorSmtp servidor{certificados.cert(), certificados.clave(), kUsuario, kPassword};
  const telvio::prueba::CarpetasAjustes configuracion;
  telvio::Arranque arranque;
  std::vector<QString> mensajes, errores;
  std::optional<int> terminado;
  telvio::Ejercicio final;
};

const QStringList kRespuestasNinas{QStringLiteral("ni\u00f1"), {}, {}, {}, {}, QStringLiteral("a"),
                                   QStringLiteral("s")};
const QStringList kRespuestasDeshacer{
    QStringLiteral("hac"), QStringLiteral("des"), {}, {}, QStringLiteral("er"), {}, {}};

TEST_F(SesionCompleta, DeLaPrimeraPalabraAlCorreoSinPerderNada) {
  bool sesionAcabada = false;
  ejecuta([&](TPagesDlg& v) {
    Alumno a(v);
    a.pulsaFila(0);
    a.contesta(kRespuestasNinas);
    a.pulsa(QStringLiteral("Corregir"));
    a.pulsaPestana(1);
    a.pulsaFila(1);
    a.contesta(kRespuestasDeshacer);
    a.pulsa(QStringLiteral("Corregir"));
    a.pulsaPestana(1);
    a.pulsa(QStringLiteral("VerEstadistica"));

    a.pulsa(QStringLiteral("Edicion"));
    TDatosBox* datos = dialogoDatos();
    ASSERT_NE(datos, nullptr);
    ASSERT_TRUE(espera([&] { return datos->isVisible(); }));
    teclea(datos->Alumno, QStringLiteral("Ana P\u00e9rez"));
    teclea(datos->curso, QStringLiteral("2\u00ba B"));
    QTest::mouseClick(datos->BitBtn1, Qt::LeftButton);

    a.pulsa(QStringLiteral("Correo"));
    EXPECT_TRUE(espera([&] { return v.motor().estado().ResultadosEnviados; }, 30000));
    sesionAcabada = true;
  });
  ASSERT_TRUE(sesionAcabada);
  compruebaSesionEnviada();
}

// The same session without a mouse: Tab to the word panel, the arrows and
// Enter to choose, Enter between the fields, the buttons' accelerators, the
// arrows on the page tabs.
TEST_F(SesionCompleta, TodaConElTecladoSinRaton) {
  bool sesionAcabada = false;
  ejecuta([&](TPagesDlg& v) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    Teclado t(v);
    auto* panel = v.findChild<TSelPanel*>(QStringLiteral("SelPanel1"));
    ASSERT_TRUE(espera([&] { return panel->isVisible() && panel->RowCount() == 2; }));

    t.eligePalabra(0);
    ASSERT_EQ(v.paginaActiva(), telvio::Control::TabSheet3);
    ASSERT_EQ(v.controlConFoco(), telvio::Control::RichEdit1) << "the first field is ready for the answer";
    t.contesta(kRespuestasNinas);
    t.pulsa(Qt::Key_C, Qt::AltModifier);
    // An accelerator presses its button the way a click looks: down, then up a moment later.
    ASSERT_TRUE(espera([&] { return v.motor().estado().Resuelta[1]; }));

    ASSERT_TRUE(t.tabulaHastaPestanas());
    t.pulsa(Qt::Key_Left);
    ASSERT_EQ(v.paginaActiva(), telvio::Control::TabSheet2);
    ASSERT_TRUE(espera([&] { return panel->isVisible(); }));
    t.eligePalabra(1);
    ASSERT_EQ(v.controlConFoco(), telvio::Control::RichEdit1);
    t.contesta(kRespuestasDeshacer);
    t.pulsa(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(espera([&] { return v.motor().estado().Resuelta[2]; }));

    ASSERT_TRUE(t.tabulaHastaPestanas());
    t.pulsa(Qt::Key_Left);
    ASSERT_TRUE(t.tabulaHasta(QStringLiteral("VerEstadistica")));
    t.pulsa(Qt::Key_Space);

    // The shortcut presses the button a moment later, and the press builds the dialog.
    t.pulsa(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(espera([&] { return dialogoDatos() != nullptr; }));
    TDatosBox* datos = dialogoDatos();
    ASSERT_TRUE(espera([&] { return datos->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(datos));
    // The dialog opens with the caret in the name field; the focus follows the
    // activation a moment later.
    ASSERT_TRUE(espera([&] { return QApplication::focusWidget() == datos->Alumno; }));
    t.escribe(QStringLiteral("Ana P\u00e9rez"));
    t.pulsa(Qt::Key_Tab);
    t.escribe(QStringLiteral("2\u00ba B"));
    t.pulsa(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), datos->BitBtn1);
    t.pulsa(Qt::Key_Space);
    ASSERT_TRUE(espera([&] { return !datos->isVisible(); }));

    // The desktop gives the focus back to the window under the closed dialog.
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    ASSERT_TRUE(espera([&] { return QApplication::focusWidget() == v.focusWidget(); }))
        << "the window's own focus comes back with it";
    t.pulsa(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(espera([&] { return v.motor().estado().ResultadosEnviados; }, 30000));
    sesionAcabada = true;
  });
  ASSERT_TRUE(sesionAcabada);
  compruebaSesionEnviada();
}

}  // namespace
