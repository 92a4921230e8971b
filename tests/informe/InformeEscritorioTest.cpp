// The desktop start of the class report without a mailbox server: the first
// question, driven as a teacher answers it; the saved mails (a folder of .eml
// files, an mbox file, a Maildir) read into the report that opens in the
// browser; the boxes that follow a failure; the saved mails' own file dialog.
#include "InformeEscritorio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>

#include "AjustesPrueba.h"
#include "CorreosPrueba.h"

namespace telvio {
namespace {

using prueba::CarpetasAjustes;
using prueba::correoResultados;
using prueba::ejercicioDe;

constexpr const char* kFecha = "Tue, 15 Dec 2026 10:31:05 +0100";
constexpr const char* kElegir = "Elegir correos guardados…";

// Records what the browser would have been asked to open.
class Navegador : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> abiertas;
 public slots:
  void abre(const QUrl& url) { abiertas << url; }
};

void escribe(const QString& ruta, const std::string& texto) {
  QDir().mkpath(QFileInfo(ruta).path());
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
  f.write(texto.data(), static_cast<qint64>(texto.size()));
}

// Three pupils' mails on one word file, as the program composes them.
std::vector<std::string> correosClase() {
  return {correoResultados(ejercicioDe("Ana Gil", "1A", 3, 5), "sufijos.txt", kFecha),
          correoResultados(ejercicioDe("Eva Ruiz", "1A", 3, 2), "sufijos.txt", kFecha),
          correoResultados(ejercicioDe("Luis Toro", "1A", 3, 6), "sufijos.txt", kFecha)};
}

std::string sinCr(std::string s) {
  std::erase(s, '\r');
  return s;
}

// The three kinds of saved mails a teacher may have been handed.
enum class Guardados { CarpetaEml, Mbox, Maildir };

void PrintTo(Guardados g, std::ostream* os) {
  *os << (g == Guardados::CarpetaEml ? "carpeta de .eml" : g == Guardados::Mbox ? "mbox" : "Maildir");
}

// Writes the class's mails under `base` in that form; the path to choose.
QString guardaClase(const QString& base, Guardados forma) {
  const auto correos = correosClase();
  switch (forma) {
    case Guardados::CarpetaEml:
      for (std::size_t i = 0; i < correos.size(); ++i)
        escribe(base + QString("/1A/Resultados %1.eml").arg(i + 1), correos[i]);
      escribe(base + "/1A/léame.txt", "no es un correo");
      return base + "/1A";
    case Guardados::Mbox: {
      std::string mbox;
      for (const auto& c : correos)
        mbox += "From telvio@colegio.example Tue Dec 15 10:31:05 2026\n" + sinCr(c) + "\n";
      escribe(base + "/Clase.mbox", mbox);
      return base + "/Clase.mbox";
    }
    case Guardados::Maildir:
      for (std::size_t i = 0; i < correos.size(); ++i)
        escribe(base + QString("/Maildir/cur/17660000%1.M1P1.equipo:2,S").arg(i), correos[i]);
      QDir().mkpath(base + "/Maildir/new");
      return base + "/Maildir";
  }
  return {};
}

// What one of the report's boxes showed, and the image of it.
struct Vista {
  QString texto;
  QString detalle;
  QStringList botones;  // sorted
  QMessageBox::Icon icono = QMessageBox::NoIcon;
  bool conIconoPropio = false;  // the box's picture is not a standard one
  QImage iconoVentana;
  QImage imagen;
  QLabel* etiquetaDetalle = nullptr;  // valid only inside `alVer`
};

QImage imagenIcono(const QIcon& icono) {
  return icono.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// For looking at: the boxes and the dialog as a teacher sees them.
void guardaImagen(const QImage& imagen, const QString& nombre) {
  QDir().mkpath(TELVIO_CAPTURAS);
  imagen.save(QString(TELVIO_CAPTURAS) + "/" + nombre);
}

// HOME, the settings and the browser in temporary places; the boxes of the
// desktop start answered in turn, each by the text of the button to press.
class InformeEscritorioTest : public ::testing::Test {
 protected:
  InformeEscritorioTest() {
    casaAntes_ = qgetenv("HOME");
    cacheAntes_ = qgetenv("XDG_CACHE_HOME");
    qputenv("HOME", casa_.path().toUtf8());
    qunsetenv("XDG_CACHE_HOME");
    QDir().mkpath(casa_.path() + "/Documents");
    QDesktopServices::setUrlHandler("file", &navegador_, "abre");
  }
  ~InformeEscritorioTest() override {
    QDesktopServices::unsetUrlHandler("file");
    qputenv("HOME", casaAntes_);
    if (cacheAntes_.isNull())
      qunsetenv("XDG_CACHE_HOME");
    else
      qputenv("XDG_CACHE_HOME", cacheAntes_);
  }

  void escribeBuzon(const QByteArray& otros = {}) {
    ajustes_.escribeUsuario(
        "[buzon]\nHost=imap.colegio.example\nUsername=profesora@colegio.example\nPassword=\"x\"\n" + otros);
    ajustes_.permisosUsuario(0600);
  }

  QString informes() const { return casa_.path() + "/Documents/Informe de la clase"; }

  // Runs the desktop start; each box met is recorded and answered with the
  // next of `respuestas` (a box with no answer left is closed).
  int ejecuta(std::deque<QString> respuestas, PreguntasEscritorio preguntas = {}) {
    QPointer<QMessageBox> atendida;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      QWidget* activa = QApplication::activeModalWidget();
      if (auto* p = qobject_cast<QProgressDialog*>(activa))
        iconosEspera_.push_back(imagenIcono(p->windowIcon()));
      auto* caja = qobject_cast<QMessageBox*>(activa);
      if (!caja || caja == atendida.data()) return;
      atendida = caja;
      Vista v;
      v.texto = caja->text();
      v.detalle = caja->informativeText();
      for (QAbstractButton* b : caja->buttons()) v.botones << b->text();
      v.botones.sort();
      v.icono = caja->icon();
      v.conIconoPropio = caja->icon() == QMessageBox::NoIcon && !caja->iconPixmap().isNull();
      v.iconoVentana = imagenIcono(caja->windowIcon());
      v.imagen = caja->grab().toImage();
      v.etiquetaDetalle = caja->findChild<QLabel*>("qt_msgbox_informativelabel");
      if (alVer) alVer(v);
      v.etiquetaDetalle = nullptr;
      vistas_.push_back(v);
      QAbstractButton* pulsar = nullptr;
      const QString respuesta = respuestas.empty() ? QString() : respuestas.front();
      if (!respuestas.empty()) respuestas.pop_front();
      for (QAbstractButton* b : caja->buttons())
        if (b->text() == respuesta) pulsar = b;
      if (pulsar)
        pulsar->click();
      else
        caja->reject();
    });
    vigia.start(1);
    return informeEscritorio(*qApp, informes(), preguntas);
  }

  // The report's page of the class's word file: written, naming every pupil.
  void compruebaInformeClase() {
    QFile pagina(informes() + "/sufijos/informe.html");
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly)) << pagina.fileName().toStdString();
    const QString html = QString::fromUtf8(pagina.readAll());
    for (const char* alumno : {"Ana Gil", "Eva Ruiz", "Luis Toro"})
      EXPECT_TRUE(html.contains(alumno)) << alumno;
    // Opened in the browser, once: a page of the report just written.
    ASSERT_EQ(navegador_.abiertas.size(), 1);
    const QString abierta = navegador_.abiertas.front().toLocalFile();
    EXPECT_TRUE(abierta.startsWith(informes() + "/")) << abierta.toStdString();
    EXPECT_TRUE(QFile::exists(abierta)) << abierta.toStdString();
  }

  static QImage iconoEsperado() { return imagenIcono(QIcon(TELVIO_ICONO_INFORME)); }

  QTemporaryDir casa_;
  QByteArray casaAntes_;
  QByteArray cacheAntes_;
  CarpetasAjustes ajustes_;
  Navegador navegador_;
  std::vector<Vista> vistas_;
  std::vector<QImage> iconosEspera_;
  std::function<void(const Vista&)> alVer;
};

// The menu entry on a computer whose mailbox is not set up: the box says what
// is missing and where, points to the example file and to the guide's
// settings, and still makes the report from a folder of .eml files.
TEST_F(InformeEscritorioTest, WithoutMailboxSettingsAFolderOfEmlFilesMakesTheReport) {
  QTemporaryDir entregas;
  const QString carpeta = guardaClase(entregas.path(), Guardados::CarpetaEml);
  QStringList preguntadas;
  PreguntasEscritorio p;
  p.pideCorreos = [&](const QString& donde) {
    preguntadas << donde;
    return carpeta;
  };
  QList<QUrl> guia;
  p.abreDireccion = [&](const QUrl& u) {
    guia << u;
    return true;
  };
  // The guide's link, followed as the teacher clicks it.
  alVer = [](const Vista& v) {
    ASSERT_NE(v.etiquetaDetalle, nullptr);
    const QRegularExpression enlace("href=\"([^\"]+)\"");
    const auto m = enlace.match(v.detalle);
    ASSERT_TRUE(m.hasMatch()) << v.detalle.toStdString();
    emit v.etiquetaDetalle->linkActivated(m.captured(1));
  };

  EXPECT_EQ(ejecuta({kElegir}, p), 0);

  ASSERT_EQ(vistas_.size(), 1u);
  const Vista& v = vistas_.front();
  guardaImagen(v.imagen, "informe-sin-buzon.png");
  EXPECT_EQ(v.texto,
            "No se pudo leer el buzón: faltan los ajustes Host, Username y Password. Escríbalos en la "
            "sección [buzon] de su propio archivo de ajustes, " +
                ajustes_.fichUsuario() + ", que solo usted debe poder leer (chmod 600 " +
                ajustes_.fichUsuario() + ").");
  EXPECT_TRUE(v.detalle.contains("/share/telvio/telvio-profesor.ini.example</code>"))
      << v.detalle.toStdString();
  EXPECT_TRUE(v.detalle.contains("puede hacer el informe con correos guardados en archivos"));
  EXPECT_EQ(v.botones, QStringList({"Autorizar la cuenta de envío de los alumnos…", "Cerrar",
                                    "Configurar el buzón…", kElegir}));
  EXPECT_EQ(v.icono, QMessageBox::Warning);
  EXPECT_EQ(v.iconoVentana, iconoEsperado());

  // The link leads to the guide's settings section, which says where the
  // teacher's file goes and why it must stay private.
  ASSERT_EQ(guia.size(), 1);
  EXPECT_EQ(guia.front().fragment(), "ajustes");
  QFile pagina(guia.front().toLocalFile());
  ASSERT_TRUE(pagina.open(QIODevice::ReadOnly)) << pagina.fileName().toStdString();
  const QString html = QString::fromUtf8(pagina.readAll());
  const qsizetype seccion = html.indexOf("id=\"ajustes\"");
  ASSERT_GE(seccion, 0);
  const QString ajustes = html.mid(seccion);
  for (const char* dato :
       {"~/.config/telvio/telvio.ini", "chmod 600", "contraseña", "telvio-profesor.ini.example"})
    EXPECT_TRUE(ajustes.contains(dato)) << dato;

  // Asked where the teacher keeps her documents; the report is the class's.
  EXPECT_EQ(preguntadas, QStringList{casa_.path() + "/Documents"});
  compruebaInformeClase();
  EXPECT_FALSE(iconosEspera_.empty());
  for (const QImage& i : iconosEspera_) EXPECT_EQ(i, iconoEsperado());
}

// With the mailbox set up, the first question names it and offers the saved
// mails beside it, in each of their three forms.
class OrigenGuardadoTest : public InformeEscritorioTest, public ::testing::WithParamInterface<Guardados> {};

TEST_P(OrigenGuardadoTest, TheSavedMailsBesideTheMailboxMakeTheReport) {
  escribeBuzon();
  QTemporaryDir entregas;
  const QString ruta = guardaClase(entregas.path(), GetParam());
  PreguntasEscritorio p;
  p.pideCorreos = [&](const QString&) { return ruta; };
  EXPECT_EQ(ejecuta({kElegir}, p), 0);
  ASSERT_EQ(vistas_.size(), 1u);
  const Vista& v = vistas_.front();
  if (GetParam() == Guardados::CarpetaEml) guardaImagen(v.imagen, "informe-origen.png");
  EXPECT_EQ(v.texto, "¿De dónde quiere leer los correos de resultados?");
  EXPECT_TRUE(
      v.detalle.startsWith("Del buzón «profesora@colegio.example» del servidor imap.colegio.example, "))
      << v.detalle.toStdString();
  EXPECT_EQ(v.botones,
            QStringList({"Autorizar la cuenta de envío de los alumnos…", "Cancelar", kElegir, "Leer el buzón"}));
  EXPECT_TRUE(v.conIconoPropio);
  EXPECT_EQ(v.iconoVentana, iconoEsperado());
  compruebaInformeClase();
}

INSTANTIATE_TEST_SUITE_P(Formas, OrigenGuardadoTest,
                         ::testing::Values(Guardados::CarpetaEml, Guardados::Mbox, Guardados::Maildir),
                         [](const auto& info) {
                           switch (info.param) {
                             case Guardados::CarpetaEml:
                               return std::string("CarpetaEml");
                             case Guardados::Mbox:
                               return std::string("Mbox");
                             case Guardados::Maildir:
                               return std::string("Maildir");
                           }
                           return std::string();
                         });

// A folder without mails is told, with other saved mails offered; a file
// dialog cancelled goes back to the first question; Cancelar there ends
// without a report.
// A first box closed without any of its buttons (its window closed by the
// desktop) ends the start, with or without mailbox settings: nothing is read
// and nothing written.
TEST_F(InformeEscritorioTest, AFirstBoxClosedWithoutAButtonEndsTheStart) {
  for (const bool conBuzon : {false, true}) {
    SCOPED_TRACE(conBuzon ? "with the mailbox set up" : "without mailbox settings");
    if (conBuzon) escribeBuzon();
    vistas_.clear();
    EXPECT_EQ(ejecuta({}), 1);
    EXPECT_EQ(vistas_.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(informes()));
  }
}

TEST_F(InformeEscritorioTest, AFailureOffersOtherSavedMailsAndCancellingWritesNothing) {
  escribeBuzon("Folder=Clase6B\n");
  QTemporaryDir entregas;
  QDir().mkpath(entregas.path() + "/fotos");
  escribe(entregas.path() + "/fotos/excursión.jpg", "no es un correo");
  const QString buena = guardaClase(entregas.path(), Guardados::CarpetaEml);
  std::deque<QString> elegidas{entregas.path() + "/fotos", buena};
  QStringList preguntadas;
  PreguntasEscritorio p;
  p.pideCorreos = [&](const QString& donde) {
    preguntadas << donde;
    const QString r = elegidas.front();
    elegidas.pop_front();
    return r;
  };
  EXPECT_EQ(ejecuta({kElegir, kElegir}, p), 0);
  ASSERT_EQ(vistas_.size(), 2u);
  EXPECT_TRUE(vistas_[0].detalle.startsWith(
      "Del buzón «profesora@colegio.example» (carpeta «Clase6B») del servidor imap.colegio.example, "))
      << vistas_[0].detalle.toStdString();
  const Vista& fallo = vistas_[1];
  guardaImagen(fallo.imagen, "informe-fallo.png");
  EXPECT_EQ(fallo.texto, "La carpeta " + entregas.path() +
                             "/fotos no es un Maildir (no tiene cur/ ni new/) ni contiene archivos .eml.");
  EXPECT_EQ(fallo.icono, QMessageBox::Critical);
  EXPECT_EQ(fallo.botones, QStringList({"Cerrar", kElegir}));
  // The second choice opens where the first was made.
  EXPECT_EQ(preguntadas, QStringList({casa_.path() + "/Documents", entregas.path()}));
  compruebaInformeClase();

  // Nothing chosen, then Cancelar.
  vistas_.clear();
  navegador_.abiertas.clear();
  QDir(informes()).removeRecursively();
  p.pideCorreos = [](const QString&) { return QString(); };
  EXPECT_EQ(ejecuta({kElegir, "Cancelar"}, p), 1);
  ASSERT_EQ(vistas_.size(), 2u);
  EXPECT_EQ(vistas_[1].texto, vistas_[0].texto);
  EXPECT_FALSE(QFile::exists(informes()));
  EXPECT_TRUE(navegador_.abiertas.isEmpty());
}

// The saved mails' own file dialog, driven as a teacher does: a folder of
// .eml files or a Maildir selected and "Abrir" pressed is chosen, and so is
// the folder shown with "Leer esta carpeta"; a file is chosen as it is, any
// other folder is entered.
TEST(DialogoCorreosGuardados, TakesAMailFolderOrAFileAndEntersAnyOtherFolder) {
  QTemporaryDir d;
  const QString eml = guardaClase(d.path(), Guardados::CarpetaEml);
  const QString mbox = guardaClase(d.path(), Guardados::Mbox);
  const QString maildir = guardaClase(d.path(), Guardados::Maildir);
  QDir().mkpath(d.path() + "/otra");

  struct Caso {
    const char* nombre;
    QString abreEn;
    QString escrito;  // typed into the name field; empty: nothing selected
    QString elegida;
  };
  const Caso casos[] = {
      {"eml folder selected", d.path(), "1A", eml},
      {"Maildir selected", d.path(), "Maildir", maildir},
      {"mbox file", d.path(), "Clase.mbox", mbox},
      {"inside the eml folder, this folder", eml, "", eml},
      {"one .eml file", eml, "Resultados 2.eml", eml + "/Resultados 2.eml"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QString ayuda;
    bool pulsado = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialogo) return;
      // Still open after the press: what was pressed did not choose.
      if (pulsado) {
        dialogo->reject();
        return;
      }
      pulsado = true;
      if (auto* a = dialogo->findChild<QLabel*>("ayudaCorreosGuardados")) ayuda = a->text();
      if (c.escrito.isEmpty()) guardaImagen(dialogo->grab().toImage(), "informe-elegir.png");
      auto* estaCarpeta = dialogo->findChild<QPushButton*>("leerEstaCarpeta");
      ASSERT_NE(estaCarpeta, nullptr);
      // Offered only inside a folder of mails.
      EXPECT_EQ(estaCarpeta->isEnabled(), c.abreEn == eml);
      if (c.escrito.isEmpty()) {
        estaCarpeta->click();
        return;
      }
      dialogo->findChild<QLineEdit*>("fileNameEdit")->setText(c.escrito);
      dialogo->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
    });
    vigia.start(1);
    EXPECT_EQ(eligeCorreosGuardados(nullptr, c.abreEn).toStdString(), c.elegida.toStdString());
    EXPECT_TRUE(ayuda.startsWith("Seleccione la carpeta con los archivos .eml de los alumnos"))
        << ayuda.toStdString();
  }

  // A folder of neither kind is entered, and the dialog stays open.
  QString dentro;
  bool visible = false;
  bool estaCarpetaActiva = true;
  int paso = 0;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialogo) return;
    if (paso == 0) {
      dialogo->findChild<QLineEdit*>("fileNameEdit")->setText("otra");
      dialogo->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
      paso = 1;
    } else if (paso == 1) {
      dentro = dialogo->directory().absolutePath();
      visible = dialogo->isVisible();
      estaCarpetaActiva = dialogo->findChild<QPushButton*>("leerEstaCarpeta")->isEnabled();
      paso = 2;
      dialogo->reject();
    }
  });
  vigia.start(1);
  EXPECT_EQ(eligeCorreosGuardados(nullptr, d.path()), QString());
  EXPECT_EQ(dentro.toStdString(), (d.path() + "/otra").toStdString());
  EXPECT_TRUE(visible);
  EXPECT_FALSE(estaCarpetaActiva);
}

}  // namespace
}  // namespace telvio

#include "InformeEscritorioTest.moc"
