// The pupils' sending account authorized from the report's first question, as
// a teacher does it from the menu: the button, the pupils' settings file asked
// for, the sign-in at oidc-provider in the browser (tests/oauth/navegante.mjs,
// run by xdg-open through $BROWSER) behind the progress window, and the box
// that says where the file is and how to install it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "AjustesPrueba.h"
#include "InformeEscritorio.h"
#include "ServidorOAuth.h"
#include "ServidorPrueba.h"

namespace telvio {
namespace {

using namespace prueba;

constexpr const char* kCuentaEnvio = "resultados-telvio@colegio.example";
constexpr const char* kBoton = "Autorizar la cuenta de envío de los alumnos…";
constexpr const char* kAviso =
    "Se abre el navegador: inicie sesión como la cuenta de envío de los alumnos, no con su propia cuenta.";

QByteArray contenido(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int permisos(const QString& ruta) {
  struct stat datos {};
  return ::stat(QFile::encodeName(ruta).constData(), &datos) == 0 ? static_cast<int>(datos.st_mode & 0777) : -1;
}

struct Caso {
  const char* nombre;
  bool conBuzon;       // the teacher's mailbox is set up (the first question) or not (the box of what is missing)
  const char* modo;    // the person at the browser (navegante.mjs)
  bool oauth2 = true;  // the pupils' file says Autenticacion=oauth2
  bool cancela = false;  // Cancelar pressed in the progress window
  // Parts of the box that follows; none: no box (cancelled).
  std::vector<const char*> leido = {};
  bool autorizado = false;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class AutorizaEnvioEscritorioTest : public ::testing::TestWithParam<Caso> {
 protected:
  void SetUp() override {
    try {
      proveedor_ = std::make_unique<ServidorOAuth>(certs_.cert(), certs_.clave());
    } catch (const std::exception& e) {
      GTEST_SKIP() << e.what();
    }
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "BROWSER", "NODE_EXTRA_CA_CERTS",
                          "TELVIO_PRUEBA_MODO", "TELVIO_PRUEBA_CUENTA", "TELVIO_PRUEBA_PAGINA",
                          "TELVIO_PRUEBA_DEMORA"})
      entorno_.guarda(v);
    entorno_.pon("XDG_CONFIG_HOME", equipo_.filePath("usuario").toUtf8().constData());
    entorno_.pon("XDG_CONFIG_DIRS", equipo_.filePath("sistema").toUtf8().constData());
    QDir().mkpath(equipo_.filePath("usuario/telvio"));
  }


  // The pupils' settings as the teacher prepares them from the example file.
  QByteArray ajustesAlumnos(bool oauth2) const {
    return QString(
               "; Ajustes de los alumnos\n"
               "[correo]\n"
               "Host=localhost\n"
               "Port=465\n"
               "%1"
               "Proveedor=otro\n"
               "ClientId=%2\n"
               "Autorizacion=%3\n"
               "Token=%4\n"
               "Ambito=smtp offline_access\n"
               "; la cuenta de envío\n"
               "From=%5\n"
               "Recipients=profesora@colegio.example\n"
               "CaFile=%6\n")
        .arg(oauth2 ? "Autenticacion=oauth2\n" : "",
             QString::fromStdString(ServidorOAuth::clienteId()),
             QString::fromStdString(proveedor_->autorizacion()), QString::fromStdString(proveedor_->token()),
             kCuentaEnvio, certs_.ca())
        .toUtf8();
  }

  QString ficheroAlumnos() const { return equipo_.filePath("Documentos/telvio-alumnos.ini"); }

  // The desktop start with the boxes answered: the first question by the
  // button, every later box closed by its escape button. Every text shown is kept in `textos_`.
  int ejecuta(bool cancela) {
    QPointer<QWidget> atendida;
    int preguntas = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      QWidget* activa = QApplication::activeModalWidget();
      if (!activa || activa == atendida.data()) return;
      atendida = activa;
      if (auto* espera = qobject_cast<QProgressDialog*>(activa)) {
        esperas_ << espera->labelText();
        textos_ << espera->windowTitle() << espera->labelText();
        if (cancela) {
          // Once the browser has been opened and left: the listener waits for it.
          QTimer::singleShot(500, espera, [espera] {
            if (auto* boton = espera->findChild<QPushButton*>()) boton->click();
          });
        }
        return;
      }
      auto* caja = qobject_cast<QMessageBox*>(activa);
      if (!caja) return;
      textos_ << caja->windowTitle() << caja->text() << caja->informativeText();
      for (QAbstractButton* b : caja->buttons()) {
        if (preguntas == 0 && b->text() == QString::fromUtf8(kBoton)) {
          ++preguntas;
          b->click();
          return;
        }
      }
      cajas_.push_back({caja->icon(), caja->text()});
      if (cajas_.size() == 1) {
        QDir().mkpath(TELVIO_CAPTURAS);
        caja->grab().save(QString(TELVIO_CAPTURAS) + "/autoriza-envio-" + GetParam().nombre + ".png");
      }
      // Closed as the teacher closes it: its Cerrar (or Cancelar, or the only button).
      if (QAbstractButton* cerrar = caja->escapeButton())
        cerrar->click();
      else
        caja->reject();
    });
    vigia.start(1);
    PreguntasEscritorio p;
    p.pideAjustesAlumnos = [this] {
      ++pedidos_;
      return ficheroAlumnos();
    };
    return informeEscritorio(*qApp, equipo_.filePath("informe"), p);
  }

  Certificados certs_;
  QTemporaryDir equipo_;
  std::unique_ptr<ServidorOAuth> proveedor_;
  VariablesEntorno entorno_;
  QStringList textos_, esperas_;
  std::vector<std::pair<QMessageBox::Icon, QString>> cajas_;  // the boxes after the first question
  int pedidos_ = 0;
};

TEST_P(AutorizaEnvioEscritorioTest, ElBotonDeLaPrimeraPreguntaAutorizaLaCuentaDeEnvio) {
  const Caso& c = GetParam();
  if (c.conBuzon) {
    QFile ini(equipo_.filePath("usuario/telvio/telvio.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ini.write("[buzon]\nHost=imap.colegio.example\nUsername=profesora@colegio.example\nPassword=\"x\"\n");
  }
  QDir().mkpath(equipo_.filePath("Documentos"));
  const QByteArray antes = ajustesAlumnos(c.oauth2);
  {
    QFile f(ficheroAlumnos());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(antes);
  }
  ServidorOAuth::preparaNavegante(certs_.ca(), c.modo, kCuentaEnvio, equipo_.filePath("pagina.txt"));

  EXPECT_EQ(ejecuta(c.cancela), 1) << "no report is written";
  EXPECT_EQ(pedidos_, 1);
  // A file refused before the browser may leave the progress window too soon to be seen.
  if (c.oauth2) {
    ASSERT_EQ(esperas_.size(), 1u);
    EXPECT_EQ(esperas_.front(), QString::fromUtf8(kAviso));
  }

  // The box that follows, then the first question again (closed).
  ASSERT_EQ(cajas_.size(), c.leido.empty() ? 1u : 2u) << textos_.join("\n|").toStdString();
  if (!c.leido.empty()) {
    const auto& [icono, texto] = cajas_.front();
    EXPECT_EQ(icono, c.autorizado ? QMessageBox::Information : QMessageBox::Warning);
    for (const char* parte : c.leido)
      EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << texto.toStdString() << "\n  sin: " << parte;
  }

  QSettings ini(ficheroAlumnos(), QSettings::IniFormat);
  const std::string renovacion = ini.value("correo/TokenRenovacion").toString().toStdString();
  if (!c.autorizado) {
    EXPECT_EQ(contenido(ficheroAlumnos()), antes) << "the file is as the teacher left it";
    return;
  }
  ASSERT_FALSE(renovacion.empty());
  EXPECT_EQ(permisos(ficheroAlumnos()), 0600);
  // Her lines stay, comments and all.
  const QByteArray despues = contenido(ficheroAlumnos());
  for (const QByteArray& linea : antes.split('\n'))
    EXPECT_TRUE(despues.contains(linea)) << linea.toStdString();
  // No token in anything she read.
  static const QRegularExpression jwt("eyJ[A-Za-z0-9_-]{8,}\\.eyJ[A-Za-z0-9_-]{8,}\\.");
  for (const QString& t : textos_) {
    EXPECT_FALSE(t.contains(QString::fromStdString(renovacion))) << t.toStdString();
    EXPECT_FALSE(jwt.match(t).hasMatch()) << t.toStdString();
  }
}

const std::vector<const char*> kAutorizado{
    "La cuenta resultados-telvio@colegio.example queda autorizada para enviar los resultados.",
    "telvio-alumnos.ini ya está listo: cópielo en cada equipo de los alumnos como /etc/xdg/telvio/telvio.ini",
    "sudo install -m 644 ", "Quien pueda leer ese archivo puede enviar correo como esa cuenta"};

INSTANTIATE_TEST_SUITE_P(
    Casos, AutorizaEnvioEscritorioTest,
    ::testing::Values(
        Caso{"sin_buzon", false, "entra", true, false, kAutorizado, true},
        Caso{"con_buzon", true, "entra", true, false, kAutorizado, true},
        Caso{"sin_oauth2", false, "entra", false, false,
             {"No se pudo autorizar la cuenta de envío: la sección [correo] del archivo ",
              "no dice Autenticacion=oauth2. Escríbalo, con Proveedor y ClientId, y vuelva a intentarlo."}},
        Caso{"respuesta_ajena", true, "estado-falso", true, false, {"No se pudo autorizar la cuenta de envío: "}},
        Caso{"cancelado", false, "cierra", true, true}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

}  // namespace
}  // namespace telvio
