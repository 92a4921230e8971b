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

#include "AjustesPrueba.h"
#include "CampoRespuesta.h"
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

bool espera(const std::function<bool()>& condicion, int ms = 10000) {
  QDeadlineTimer plazo(ms);
  while (!condicion()) {
    if (plazo.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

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
    ASSERT_TRUE(espera([&] { return panel->isVisible() && panel->height() == 32 * panel->StringListValues().size(); }));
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

TEST(SesionCompleta, DeLaPrimeraPalabraAlCorreoSinPerderNada) {
  // The school's settings, pointing at a throwaway server.
  Certificados certificados;
  ServidorSmtp servidor(certificados.cert(), certificados.clave(), kUsuario, kPassword);
  const telvio::prueba::CarpetasAjustes configuracion;
  configuracion.escribeUsuario(
      QStringLiteral("[correo]\nHost=localhost\nPort=%1\nUsername=%2\nPassword=%3\n"
                     "From=telvio@colegio.example\nRecipients=profesora@colegio.example\n"
                     "CaFile=%4\nConnectTimeout=5\nTimeout=30\n")
          .arg(servidor.puerto())
          .arg(QLatin1String(kUsuario), QLatin1String(kPassword), certificados.ca())
          .toUtf8());

  std::vector<QString> mensajes, errores;
  std::optional<int> terminado;
  bool sesionAcabada = false;
  telvio::Ejercicio final;

  telvio::Arranque arranque;
  arranque.opciones.pideFichero = [](const QString&, const QString&) -> std::optional<QString> {
    return QStringLiteral(TELVIO_FIXTURES "/ejemplo.txt");
  };
  arranque.opciones.mensaje = [&](const QString&, const QString& titulo) { mensajes.push_back(titulo); };
  arranque.opciones.error = [&](const QString& t) { errores.push_back(t); };
  arranque.opciones.confirmaSalida = [] { return true; };
  arranque.opciones.termina = [&](int codigo) { terminado = codigo; };
  arranque.alMostrarse = [&](TPagesDlg& v) {
    // The session runs from the event loop, as the pupil's clicks would.
    QTimer::singleShot(0, &v, [&] {
      Alumno a(v);
      a.pulsaFila(0);
      a.contesta({QStringLiteral("ni\u00f1"), {}, {}, {}, {}, QStringLiteral("a"), QStringLiteral("s")});
      a.pulsa(QStringLiteral("Corregir"));
      a.pulsaPestana(1);
      a.pulsaFila(1);
      a.contesta({QStringLiteral("hac"), QStringLiteral("des"), {}, {}, QStringLiteral("er"), {}, {}});
      a.pulsa(QStringLiteral("Corregir"));
      a.pulsaPestana(1);
      a.pulsa(QStringLiteral("VerEstadistica"));

      a.pulsa(QStringLiteral("Edicion"));
      TDatosBox* datos = nullptr;
      for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("DatosBox")) datos = qobject_cast<TDatosBox*>(t);
      ASSERT_NE(datos, nullptr);
      ASSERT_TRUE(espera([&] { return datos->isVisible(); }));
      teclea(datos->Alumno, QStringLiteral("Ana P\u00e9rez"));
      teclea(datos->curso, QStringLiteral("2\u00ba B"));
      QTest::mouseClick(datos->BitBtn1, Qt::LeftButton);

      a.pulsa(QStringLiteral("Correo"));
      EXPECT_TRUE(espera([&] { return v.motor().estado().ResultadosEnviados; }, 30000));
      final = v.motor().estado();
      sesionAcabada = true;
      v.close();
    });
    // Whatever happens above, the program ends.
    QTimer::singleShot(120000, &v, [&v] { v.close(); });
  };

  static int argc = 1;
  static char nombre[] = "PrTelvio";
  static char* argv[] = {nombre, nullptr};
  EXPECT_EQ(telvio::PrTelvio(argc, argv, std::move(arranque)), 0);

  ASSERT_TRUE(sesionAcabada);
  EXPECT_FALSE(terminado.has_value());
  EXPECT_TRUE(errores.empty()) << errores.front().toStdString();
  EXPECT_EQ(final.TotalAciertos, 6);
  EXPECT_EQ(final.TotalFallos, 0);
  EXPECT_EQ(final.NombreAlumno, "Ana P\xE9rez");
  EXPECT_TRUE(final.ResultadosEnviados);
  EXPECT_EQ(mensajes, std::vector<QString>{QStringLiteral("Mensaje de correo:")});
  const auto recibidos = servidor.registro().mensajes;
  ASSERT_EQ(recibidos.size(), 1);
  const QByteArray& datos = recibidos[0].datos;
  const qsizetype finCabeceras = datos.indexOf("\r\n\r\n");
  ASSERT_GE(finCabeceras, 0);
  const QString cuerpo = QString::fromUtf8(telvio::prueba::decodificaQP(datos.mid(finCabeceras + 4)));
  EXPECT_EQ(cuerpo, QStringLiteral("Ana P\u00e9rez, 2\u00ba B  ejemplo.txt = Aciertos: 100% Fallos:0%\r\n"));
}

}  // namespace
