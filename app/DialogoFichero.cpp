#include "DialogoFichero.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

#include "DatosInstalados.h"
#include "Motor.h"
#include "TextoQt.h"

namespace telvio {

namespace {

// A file dialog opens wide enough for its list's columns (name, size, type,
// date) to read whole: size, type and date always fit their entries, and the
// name takes the rest of the width.
constexpr int kAnchoDialogoFichero = 820;
constexpr int kAltoDialogoFichero = 480;

void abreAncho(QFileDialog& dialogo) {
  const QRect pantalla =
      (dialogo.screen() ? dialogo.screen() : QGuiApplication::primaryScreen())->availableGeometry();
  dialogo.resize(std::min(kAnchoDialogoFichero, pantalla.width()),
                 std::min(kAltoDialogoFichero, pantalla.height()));
  // The places on the left read whole ("lecciones" among them).
  auto* lugares = dialogo.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* division = dialogo.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (lugares && division && division->count() == 2) {
    const int ancho = lugares->sizeHintForColumn(0) + 2 * lugares->frameWidth() +
                      lugares->verticalScrollBar()->sizeHint().width();
    division->setSizes({ancho, std::max(1, dialogo.width() - ancho)});
  }
  auto* lista = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!lista) return;
  QHeaderView* cabecera = lista->header();
  cabecera->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < cabecera->count(); ++c)
    cabecera->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

// The file chosen in the dialog, or nothing.
std::optional<QString> elige(QFileDialog& dialogo) {
  abreAncho(dialogo);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  return dialogo.selectedFiles().front();
}

// Shows the files whose names match the filter's patterns whatever their
// letter case, and every folder.
class FiltroSinMayusculas : public QSortFilterProxyModel {
 public:
  FiltroSinMayusculas(QStringList patrones, QObject* padre)
      : QSortFilterProxyModel(padre), patrones_(std::move(patrones)) {}

 protected:
  bool filterAcceptsRow(int fila, const QModelIndex& padre) const override {
    const QModelIndex i = sourceModel()->index(fila, 0, padre);
    const auto* modelo = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (modelo && modelo->isDir(i)) return true;
    const QString nombre = i.data().toString();
    for (const QString& p : patrones_)
      if (QDir::match(p, nombre)) return true;  // QDir::match ignores case
    return false;
  }

 private:
  QStringList patrones_;
};

// A folder place by the folder it shows, whatever path leads to it.
QString carpetaDe(const QUrl& lugar) {
  if (!lugar.isLocalFile() || lugar.toLocalFile().isEmpty()) return lugar.toString();
  const QFileInfo carpeta(lugar.toLocalFile());
  return carpeta.exists() ? carpeta.canonicalFilePath() : QDir::cleanPath(carpeta.absoluteFilePath());
}

// The desktop's places, the ones Qt kept from earlier dialogs among them (a
// lessons folder of another copy of the program, the same one by a linked
// path), and the prepared lessons: one place per folder, the lessons' by
// their own path, so that it reads "lecciones".
QList<QUrl> lugaresSinRepetir(QList<QUrl> lugares, const QString& lecciones) {
  if (!lecciones.isEmpty()) lugares << QUrl::fromLocalFile(lecciones);
  QList<QUrl> unicos;
  QStringList vistas;
  for (const QUrl& lugar : lugares) {
    const QString carpeta = carpetaDe(lugar);
    if (vistas.contains(carpeta)) continue;
    vistas << carpeta;
    unicos << (!lecciones.isEmpty() && carpeta == lecciones ? QUrl::fromLocalFile(lecciones) : lugar);
  }
  return unicos;
}

// Places that would read alike get the names of nombresLugares, kept when
// the dialog's own model writes a folder's name back as it refreshes it.
void nombraLugares(QFileDialog& dialogo) {
  auto* lista = dialogo.findChild<QListView*>(QStringLiteral("sidebar"));
  if (!lista || !lista->model()) return;
  const QList<QUrl> lugares = dialogo.sidebarUrls();
  QStringList rutas;
  for (const QUrl& lugar : lugares) rutas << (lugar.isLocalFile() ? lugar.toLocalFile() : QString());
  const QStringList nombres = nombresLugares(rutas);
  QAbstractItemModel* modelo = lista->model();
  const auto nombra = [modelo, lugares, nombres] {
    if (modelo->rowCount() != lugares.size()) return;
    for (int fila = 0; fila < modelo->rowCount(); ++fila) {
      const QModelIndex i = modelo->index(fila, 0);
      const QString propio = QFileInfo(lugares[fila].toLocalFile()).fileName();
      if (!lugares[fila].isLocalFile() || nombres[fila] == propio) continue;
      if (i.data().toString() != nombres[fila]) modelo->setData(i, nombres[fila]);
    }
  };
  nombra();
  QObject::connect(modelo, &QAbstractItemModel::dataChanged, &dialogo, nombra);
}

}  // namespace

QStringList nombresLugares(const QStringList& rutas) {
  std::vector<QStringList> partes;  // each folder's path, from its own name up
  for (const QString& ruta : rutas) {
    QStringList p = QDir::cleanPath(ruta).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::reverse(p.begin(), p.end());
    partes.push_back(p);
  }
  QStringList nombres;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    const QStringList& mia = partes[i];
    if (mia.isEmpty()) {
      nombres << QString();
      continue;
    }
    // As many parent folders as it takes to differ from every other place of the same name.
    qsizetype padres = 0;
    for (std::size_t j = 0; j < partes.size(); ++j) {
      const QStringList& otra = partes[j];
      if (j == i || otra.isEmpty() || otra.front() != mia.front()) continue;
      qsizetype comunes = 1;
      while (comunes < mia.size() && comunes < otra.size() && mia[comunes] == otra[comunes]) ++comunes;
      padres = std::max(padres, std::min(comunes, mia.size() - 1));
    }
    if (padres == 0) {
      nombres << mia.front();
      continue;
    }
    QStringList camino = mia.mid(1, padres);
    std::reverse(camino.begin(), camino.end());
    nombres << QStringLiteral("%1 (%2)").arg(mia.front(), camino.join(QLatin1Char('/')));
  }
  return nombres;
}

Filtro leeFiltro(const QString& filtro) {
  const qsizetype barra = filtro.indexOf(QLatin1Char('|'));
  if (barra < 0) return {filtro, {QStringLiteral("*")}};
  return {filtro.left(barra), filtro.mid(barra + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)};
}

std::optional<QString> dialogoFichero(QWidget* padre, const QString& carpeta, const QString& descripcion,
                                      const QStringList& patrones) {
  QFileDialog dialogo(padre, QString(), carpeta);
  // Qt's own dialog, the same on every desktop, in the program's language.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setFileMode(QFileDialog::ExistingFile);
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  dialogo.setDefaultSuffix(QStringLiteral("txt"));
  // The description is shown as it is; the matching is the proxy's, so that
  // "*.TXT" also lists the usual lower-case ".txt" of a Linux desktop.
  dialogo.setNameFilter(descripcion);
  dialogo.setProxyModel(new FiltroSinMayusculas(patrones, &dialogo));
  // The prepared lessons, when they are installed, among the dialog's places.
  dialogo.setSidebarUrls(lugaresSinRepetir(dialogo.sidebarUrls(), carpetaLecciones()));
  nombraLugares(dialogo);
  return elige(dialogo);
}

std::optional<QString> dialogoGuardarResultados(QWidget* padre, const QString& nombre) {
  QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (carpeta.isEmpty() || !QDir(carpeta).exists()) carpeta = QDir::homePath();
  QFileDialog dialogo(padre, desdeCp1252(textos::kGuardarResultados), QDir(carpeta).filePath(nombre));
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setFileMode(QFileDialog::AnyFile);
  dialogo.setAcceptMode(QFileDialog::AcceptSave);
  dialogo.setDefaultSuffix(QStringLiteral("eml"));
  dialogo.setNameFilter(QStringLiteral("Correo guardado (*.eml)"));
  return elige(dialogo);
}

}  // namespace telvio
