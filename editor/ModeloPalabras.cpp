#include "ModeloPalabras.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QUndoCommand>

using telvio::FilaPalabra;
using telvio::kNumCategorias;
using telvio::Nivel;

namespace {

const QColor kFondoError(255, 205, 205);
const QColor kFondoAviso(255, 238, 186);
const QColor kTextoDivision(70, 90, 120);

QString aQt(const std::string& utf8) { return QString::fromStdString(utf8); }

// The typing of one cell: successive edits of one session merge into one step.
class CambiaTexto : public QUndoCommand {
 public:
  CambiaTexto(ModeloPalabras& m, int fila, int columna, std::string antes, std::string despues, int sesion)
      : m_(m), fila_(fila), columna_(columna), antes_(std::move(antes)), despues_(std::move(despues)),
        sesion_(sesion) {
    setText(columna == telvio::kColumnaPalabra ? QStringLiteral("escribir la palabra")
                                               : QStringLiteral("escribir %1").arg(aQt(telvio::nombreCategoria(columna))));
  }
  void redo() override { m_.cambiaTexto(fila_, columna_, despues_); }
  void undo() override { m_.cambiaTexto(fila_, columna_, antes_); }
  int id() const override { return 1; }
  bool mergeWith(const QUndoCommand* otro) override {
    const auto* o = static_cast<const CambiaTexto*>(otro);
    if (o->fila_ != fila_ || o->columna_ != columna_ || o->sesion_ != sesion_) return false;
    despues_ = o->despues_;
    // Back to where it started: the step vanishes.
    if (despues_ == antes_) setObsolete(true);
    return true;
  }

 private:
  ModeloPalabras& m_;
  int fila_, columna_;
  std::string antes_, despues_;
  int sesion_;
};

class InsertaFila : public QUndoCommand {
 public:
  InsertaFila(ModeloPalabras& m, int posicion, FilaPalabra fila, const QString& texto)
      : QUndoCommand(texto), m_(m), posicion_(posicion), fila_(std::move(fila)) {}
  void redo() override { m_.insertaFila(posicion_, fila_); }
  void undo() override { m_.borraFila(posicion_); }

 private:
  ModeloPalabras& m_;
  int posicion_;
  FilaPalabra fila_;
};

class BorraFila : public QUndoCommand {
 public:
  BorraFila(ModeloPalabras& m, int posicion, FilaPalabra fila)
      : QUndoCommand(QStringLiteral("quitar la palabra")), m_(m), posicion_(posicion), fila_(std::move(fila)) {}
  void redo() override { m_.borraFila(posicion_); }
  void undo() override { m_.insertaFila(posicion_, fila_); }

 private:
  ModeloPalabras& m_;
  int posicion_;
  FilaPalabra fila_;
};

class TrasladaFila : public QUndoCommand {
 public:
  TrasladaFila(ModeloPalabras& m, int fila, int destino)
      : QUndoCommand(QStringLiteral("mover la palabra")), m_(m), fila_(fila), destino_(destino) {}
  void redo() override { m_.trasladaFila(fila_, destino_); }
  void undo() override { m_.trasladaFila(destino_, fila_); }

 private:
  ModeloPalabras& m_;
  int fila_, destino_;
};

class CambiaNotas : public QUndoCommand {
 public:
  CambiaNotas(ModeloPalabras& m, int fila, std::vector<std::string> antes, std::vector<std::string> despues)
      : QUndoCommand(QStringLiteral("cambiar las notas")), m_(m), fila_(fila), antes_(std::move(antes)),
        despues_(std::move(despues)) {}
  void redo() override { m_.cambiaNotas(fila_, despues_); }
  void undo() override { m_.cambiaNotas(fila_, antes_); }

 private:
  ModeloPalabras& m_;
  int fila_;
  std::vector<std::string> antes_, despues_;
};

}  // namespace

ModeloPalabras::ModeloPalabras(QObject* padre) : QAbstractTableModel(padre) {}

void ModeloPalabras::ponDocumento(telvio::Documento documento) {
  beginResetModel();
  documento_ = std::move(documento);
  if (documento_.filas.size() > static_cast<std::size_t>(telvio::kMaxPalabras))
    documento_.filas.resize(telvio::kMaxPalabras);
  endResetModel();
  pila_.clear();
  recalcula();
}

int ModeloPalabras::columnaDeTabla(int columnaRegla) {
  if (columnaRegla == telvio::kColumnaPalabra) return kColPalabra;
  if (columnaRegla >= 1 && columnaRegla <= kNumCategorias) return kColPrimeraCategoria + columnaRegla - 1;
  return -1;
}

int ModeloPalabras::columnaDeRegla(int columnaTabla) {
  if (columnaTabla == kColPalabra) return telvio::kColumnaPalabra;
  if (columnaTabla >= kColPrimeraCategoria && columnaTabla < kColumnas)
    return columnaTabla - kColPrimeraCategoria + 1;
  return -1;
}

bool ModeloPalabras::puedeAnadir() const {
  return documento_.filas.size() < static_cast<std::size_t>(telvio::kMaxPalabras);
}

void ModeloPalabras::anadeFila(int posicion) {
  if (!puedeAnadir()) return;
  posicion = std::clamp(posicion, 0, rowCount());
  pila_.push(new InsertaFila(*this, posicion, FilaPalabra{}, QStringLiteral("añadir una palabra")));
}

void ModeloPalabras::quitaFila(int fila) {
  if (fila < 0 || fila >= rowCount()) return;
  pila_.push(new BorraFila(*this, fila, documento_.filas[fila]));
}

void ModeloPalabras::mueveFila(int fila, int destino) {
  if (fila < 0 || fila >= rowCount() || destino < 0 || destino >= rowCount() || fila == destino) return;
  pila_.push(new TrasladaFila(*this, fila, destino));
}

void ModeloPalabras::ponNotas(int fila, const std::vector<std::string>& notas) {
  if (fila < 0 || fila >= rowCount() || documento_.filas[fila].notas == notas) return;
  pila_.push(new CambiaNotas(*this, fila, documento_.filas[fila].notas, notas));
}

std::string ModeloPalabras::texto(int fila, int columnaRegla) const {
  const FilaPalabra& f = documento_.filas[fila];
  return columnaRegla == telvio::kColumnaPalabra ? f.palabra : f.respuestas[columnaRegla - 1];
}

void ModeloPalabras::cambiaTexto(int fila, int columnaRegla, const std::string& t) {
  FilaPalabra& f = documento_.filas[fila];
  (columnaRegla == telvio::kColumnaPalabra ? f.palabra : f.respuestas[columnaRegla - 1]) = t;
  recalcula();
}

void ModeloPalabras::insertaFila(int posicion, FilaPalabra fila) {
  beginInsertRows({}, posicion, posicion);
  documento_.filas.insert(documento_.filas.begin() + posicion, std::move(fila));
  endInsertRows();
  recalcula();
}

void ModeloPalabras::borraFila(int fila) {
  beginRemoveRows({}, fila, fila);
  documento_.filas.erase(documento_.filas.begin() + fila);
  endRemoveRows();
  recalcula();
}

void ModeloPalabras::trasladaFila(int fila, int destino) {
  // Qt counts the destination before the move: one further down when moving down.
  beginMoveRows({}, fila, fila, {}, destino > fila ? destino + 1 : destino);
  FilaPalabra f = std::move(documento_.filas[fila]);
  documento_.filas.erase(documento_.filas.begin() + fila);
  documento_.filas.insert(documento_.filas.begin() + destino, std::move(f));
  endMoveRows();
  recalcula();
}

void ModeloPalabras::cambiaNotas(int fila, std::vector<std::string> notas) {
  documento_.filas[fila].notas = std::move(notas);
  recalcula();
  emit notasCambiadas(fila);
}

void ModeloPalabras::recalcula() {
  problemas_ = telvio::compruebaDocumento(documento_);
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnas - 1));
  emit problemasCambiados();
}

int ModeloPalabras::rowCount(const QModelIndex& padre) const {
  return padre.isValid() ? 0 : static_cast<int>(documento_.filas.size());
}

int ModeloPalabras::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : kColumnas; }

QVariant ModeloPalabras::data(const QModelIndex& indice, int rol) const {
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  const int fila = indice.row();
  if (indice.column() == kColDivision) {
    switch (rol) {
      case Qt::DisplayRole: return aQt(telvio::division(documento_.filas[fila]));
      case Qt::ForegroundRole: return QBrush(kTextoDivision);
      case Qt::ToolTipRole:
        return QStringLiteral("La palabra dividida según sus respuestas; entre corchetes, lo que ninguna "
                              "respuesta cubre.");
      default: return {};
    }
  }
  const int columna = columnaDeRegla(indice.column());
  if (rol == Qt::DisplayRole || rol == Qt::EditRole) return aQt(texto(fila, columna));
  if (rol != Qt::BackgroundRole && rol != Qt::ToolTipRole) return {};
  QStringList mensajes;
  bool error = false;
  for (const telvio::ProblemaCelda& p : problemas_) {
    if (p.fila != fila || p.columna != columna) continue;
    mensajes << aQt(p.problema.mensaje);
    error = error || p.problema.nivel == Nivel::Error;
  }
  if (mensajes.isEmpty()) return {};
  if (rol == Qt::BackgroundRole) return QBrush(error ? kFondoError : kFondoAviso);
  return mensajes.join(QLatin1Char('\n'));
}

bool ModeloPalabras::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
  if (rol != Qt::EditRole || !indice.isValid()) return false;
  const int columna = columnaDeRegla(indice.column());
  if (columna < 0) return false;
  // One line of text: a line break would start another line of the file.
  std::string nuevo = valor.toString().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString();
  const std::string antes = texto(indice.row(), columna);
  if (nuevo == antes) return true;
  pila_.push(new CambiaTexto(*this, indice.row(), columna, antes, std::move(nuevo), sesion_));
  return true;
}

Qt::ItemFlags ModeloPalabras::flags(const QModelIndex& indice) const {
  if (!indice.isValid()) return Qt::NoItemFlags;
  if (indice.column() == kColDivision) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ModeloPalabras::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
  if (rol != Qt::DisplayRole) return {};
  if (orientacion == Qt::Vertical) return seccion + 1;
  if (seccion == kColPalabra) return QStringLiteral("Palabra");
  if (seccion == kColDivision) return QStringLiteral("División");
  return aQt(telvio::nombreCategoria(seccion - kColPrimeraCategoria + 1));
}
