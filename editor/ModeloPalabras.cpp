/*
 * Holds the document behind the word table, turns edits into undo commands and answers the view
 * with texts, colours and tooltips. The public edits check their arguments and push a command on
 * pila_; the push runs it at once, and commands work through cambiaTexto, insertaFila, borraFila,
 * trasladaFila and cambiaNotas. Those five change documento_, keep marcas_ in step with it and
 * call recalcula, which checks the document again and tells the view. Rows count from 0. Rule
 * columns name the word, categories 1 to 7 and the notes; table columns include the division, so
 * the two numberings are converted at the border.
 */
#include "ModeloPalabras.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "ComandosPalabras.h"
#include "TextoQt.h"

using telvio::desdeUtf8;
using telvio::FilaPalabra;
using telvio::kNumCategorias;
using telvio::Nivel;

namespace {

const QColor kFondoError(255, 205, 205);
const QColor kFondoAviso(255, 238, 186);
const QColor kTextoDivision(70, 90, 120);
const QColor kFondoCalculado(232, 232, 232);  // a column the teacher does not type into
const QColor kFondoMarca(205, 225, 255);
// The word the column tooltips take their examples from, with the answers
// they give for it.
FilaPalabra ejemploJovencitas() {
  // The seven answers stand in category order, with "" for the two the word lacks; the other five
  // joined give back "jovencitas".
  return FilaPalabra{"jovencitas", {"joven", "", "c", "it", "", "a", "s"}, {}};
}

// The division's tooltip shows the division the editor computes for the
// example, so the two cannot disagree.
QString ayudaDivision() {
  const FilaPalabra ejemplo = ejemploJovencitas();
  QStringList partes;  // "LEXEMA «joven»", … in category order
  for (int k = 0; k < kNumCategorias; ++k)
    if (!ejemplo.respuestas[k].empty())
      partes << telvio::desdeCp1252(telvio::kNombresCategoria[k]) + QStringLiteral(" «") +
                    desdeUtf8(ejemplo.respuestas[k]) + QStringLiteral("»");
  // The last part is taken off to follow the "y" of the sentence, the rest being joined by commas.
  // takeLast needs a list that is not empty; the example gives five parts, so four remain.
  const QString ultima = partes.takeLast();
  // All four texts go into one call of arg, which fills the places in a single pass: a "%" inside
  // an inserted text is not taken for another place.
  return QStringLiteral(
             "Se calcula con las respuestas y no se escribe: escriba cada parte en la columna de su "
             "categoría, y aquí se ve la palabra dividida, como «%1» (%2 con %3 y %4). Entre corchetes, las "
             "letras que ninguna respuesta cubre.")
      .arg(desdeUtf8(telvio::division(ejemplo)), desdeUtf8(ejemplo.palabra), partes.join(QStringLiteral(", ")), ultima);
}

}  // namespace

ModeloPalabras::ModeloPalabras(QObject* padre) : QAbstractTableModel(padre) {}

void ModeloPalabras::ponDocumento(telvio::Documento documento, std::vector<telvio::Marca> marcas) {
  beginResetModel();
  // Every word of an opened file is shown, also past the 14th: the rules say
  // what the program would not read.
  documento_ = std::move(documento);
  marcas_ = std::move(marcas);
  endResetModel();
  // The old commands hold row numbers and texts of the document just replaced, so none may be
  // undone on the new one.
  pila_.clear();
  recalcula();
}

int ModeloPalabras::columnaDeTabla(int columnaRegla) {
  if (columnaRegla == telvio::kColumnaPalabra) return kColPalabra;
  // Category 3 is at table column 2 + 3 - 1 = 4; columnaDeRegla goes back with 4 - 2 + 1 = 3.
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
  // With 13 words a 14th still fits. An opened file may hold more than 14, and then nothing can be
  // added until enough rows are removed.
  return documento_.filas.size() < static_cast<std::size_t>(telvio::kMaxPalabras);
}

void ModeloPalabras::anadeFila(int posicion) {
  if (!puedeAnadir()) return;
  // rowCount() itself is allowed as a position and means after the last row.
  posicion = std::clamp(posicion, 0, rowCount());
  pila_.push(new InsertaFila(*this, posicion, FilaPalabra{}, QStringLiteral("añadir una palabra")));
}

void ModeloPalabras::quitaFila(int fila) {
  if (fila < 0 || fila >= rowCount()) return;
  // The command takes the row's content along, since undoing has to put the word, answers and
  // notes back.
  pila_.push(new BorraFila(*this, fila, documento_.filas[fila]));
}

void ModeloPalabras::mueveFila(int fila, int destino) {
  // destino is the row's final index, not a gap between rows. A move onto itself is dropped here,
  // so it leaves no empty step in the undo history.
  if (fila < 0 || fila >= rowCount() || destino < 0 || destino >= rowCount() || fila == destino) return;
  pila_.push(new TrasladaFila(*this, fila, destino));
}

void ModeloPalabras::ponNotas(int fila, const std::vector<std::string>& notas) {
  if (fila < 0 || fila >= rowCount() || documento_.filas[fila].notas == notas) return;
  pila_.push(new CambiaNotas(*this, fila, documento_.filas[fila].notas, notas, sesion_));
}

std::string ModeloPalabras::texto(int fila, int columnaRegla) const {
  const FilaPalabra& f = documento_.filas[fila];
  // respuestas counts from 0 and the rules' categories from 1. Neither row nor column is checked,
  // so callers must pass an existing row and the word or a category, not the notes column or -1.
  return columnaRegla == telvio::kColumnaPalabra ? f.palabra : f.respuestas[columnaRegla - 1];
}

void ModeloPalabras::cambiaTexto(int fila, int columnaRegla, const std::string& t) {
  FilaPalabra& f = documento_.filas[fila];
  (columnaRegla == telvio::kColumnaPalabra ? f.palabra : f.respuestas[columnaRegla - 1]) = t;
  // The mark told how this cell was read at opening, which no longer describes the new text. Marks
  // on the row's other cells stay.
  std::erase_if(marcas_, [&](const telvio::Marca& m) { return m.fila == fila && m.columna == columnaRegla; });
  recalcula();
}

void ModeloPalabras::insertaFila(int posicion, FilaPalabra fila) {
  beginInsertRows({}, posicion, posicion);
  documento_.filas.insert(documento_.filas.begin() + posicion, std::move(fila));
  // Marks find their cell by row number. Inserting at 2 sends a mark on row 2 to row 3 and leaves
  // one on row 1 alone.
  for (telvio::Marca& m : marcas_)
    if (m.fila >= posicion) ++m.fila;
  endInsertRows();
  recalcula();
}

void ModeloPalabras::borraFila(int fila) {
  beginRemoveRows({}, fila, fila);
  documento_.filas.erase(documento_.filas.begin() + fila);
  // The removed row's marks must go before the shift below; otherwise the row that moves up into
  // its place would share its number with them.
  std::erase_if(marcas_, [fila](const telvio::Marca& m) { return m.fila == fila; });
  for (telvio::Marca& m : marcas_)
    if (m.fila > fila) --m.fila;
  endRemoveRows();
  recalcula();
}

void ModeloPalabras::trasladaFila(int fila, int destino) {
  // Qt counts the destination before the move: one further down when moving down.
  beginMoveRows({}, fila, fila, {}, destino > fila ? destino + 1 : destino);
  FilaPalabra f = std::move(documento_.filas[fila]);
  documento_.filas.erase(documento_.filas.begin() + fila);
  // destino needs no correction after the erase, as it is the final index. Moving row 1 of A B C D
  // to 3 leaves A C D, and inserting at 3 gives A C D B.
  documento_.filas.insert(documento_.filas.begin() + destino, std::move(f));
  // The moved row's marks go with it, and the rows it passed close up by one. From 1 to 3, marks
  // on 2 and 3 become 1 and 2; from 3 to 1, marks on 1 and 2 become 2 and 3.
  for (telvio::Marca& m : marcas_) {
    if (m.fila == fila)
      m.fila = destino;
    else if (fila < destino && m.fila > fila && m.fila <= destino)
      --m.fila;
    else if (destino < fila && m.fila >= destino && m.fila < fila)
      ++m.fila;
  }
  endMoveRows();
  recalcula();
}

void ModeloPalabras::cambiaNotas(int fila, std::vector<std::string> notas) {
  documento_.filas[fila].notas = std::move(notas);
  std::erase_if(marcas_, [fila](const telvio::Marca& m) {
    return m.fila == fila && m.columna == telvio::kColumnaNotas;
  });
  recalcula();
  // Notes have no column in the table, so dataChanged cannot tell a notes view which row to read
  // again; this signal does.
  emit notasCambiadas(fila);
}

void ModeloPalabras::quitaMarcas() {
  if (marcas_.empty()) return;
  marcas_.clear();
  recalcula();
}

void ModeloPalabras::vaciaCeldas(const QModelIndexList& celdas) {
  // The cells are gathered first, leaving out the division (column -1) and those already empty, so
  // that nothing is pushed when there is nothing to clear.
  std::vector<std::pair<int, int>> aVaciar;
  for (const QModelIndex& i : celdas) {
    const int columna = columnaDeRegla(i.column());
    if (columna < 0 || i.row() >= rowCount() || texto(i.row(), columna).empty()) continue;
    aVaciar.emplace_back(i.row(), columna);
  }
  // An empty macro would still show up as a step to undo.
  if (aVaciar.empty()) return;
  pila_.beginMacro(aVaciar.size() == 1 ? QStringLiteral("vaciar la celda")
                                       : QStringLiteral("vaciar las celdas"));
  // Edits with the same session number undo as one, so each cleared cell gets its own and the next
  // edit an unused one. From 4, two cells take 5 and 6 and leave 7, which keeps them apart from
  // typing before and after.
  ++sesion_;
  for (const auto& [fila, columna] : aVaciar)
    pila_.push(new CambiaTexto(*this, fila, columna, texto(fila, columna), std::string(), sesion_++));
  pila_.endMacro();
}

void ModeloPalabras::recalcula() {
  problemas_ = telvio::compruebaDocumento(documento_);
  // The check covers the whole document, so the whole table is announced as changed, not just the
  // edited cell. Without rows there is no valid corner index to send.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnas - 1));
  emit problemasCambiados();
}

int ModeloPalabras::rowCount(const QModelIndex& padre) const {
  // Qt asks this for cells too; a table has no children below a cell, hence 0 for any valid
  // parent.
  return padre.isValid() ? 0 : static_cast<int>(documento_.filas.size());
}

int ModeloPalabras::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : kColumnas; }

QVariant ModeloPalabras::data(const QModelIndex& indice, int rol) const {
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  const int fila = indice.row();
  // The division must be answered first: columnaDeRegla gives -1 for it, which texto could not
  // index.
  if (indice.column() == kColDivision) return datoDivision(fila, rol);
  const int columna = columnaDeRegla(indice.column());
  if (rol == Qt::DisplayRole || rol == Qt::EditRole) return desdeUtf8(texto(fila, columna));
  if (rol == Qt::BackgroundRole || rol == Qt::ToolTipRole) return datoProblemas(fila, columna, rol);
  return {};
}

QVariant ModeloPalabras::datoDivision(int fila, int rol) const {
  switch (rol) {
    case Qt::DisplayRole:
      // Computed from the row at each request and stored nowhere, so it follows every change of
      // the word or its answers.
      return desdeUtf8(telvio::division(documento_.filas[fila]));
    case Qt::ForegroundRole:
      return QBrush(kTextoDivision);
    case Qt::BackgroundRole:
      return QBrush(kFondoCalculado);
    case Qt::FontRole: {
      QFont f;
      f.setItalic(true);
      return f;
    }
    case Qt::ToolTipRole:
      return ayudaDivision();
    default:
      return {};
  }
}

QVariant ModeloPalabras::datoProblemas(int fila, int columna, int rol) const {
  QStringList mensajes;
  bool error = false;
  for (const telvio::ProblemaCelda& p : problemas_) {
    if (p.fila != fila || p.columna != columna) continue;
    mensajes << desdeUtf8(p.problema.mensaje);
    error = error || p.problema.nivel == Nivel::Error;
  }
  bool marcada = false;
  for (const telvio::Marca& m : marcas_) {
    if (m.fila != fila || m.columna != columna) continue;
    mensajes << QStringLiteral("Al abrir (línea %1): ").arg(m.linea) + desdeUtf8(m.mensaje);
    marcada = true;
  }
  // An empty QVariant leaves the cell with its normal background and no tooltip.
  if (mensajes.isEmpty()) return {};
  // An error outranks a mark, and a mark outranks a warning: a cell with a warning and a mark
  // turns blue, yet its tooltip lists both messages.
  if (rol == Qt::BackgroundRole) return QBrush(error ? kFondoError : marcada ? kFondoMarca : kFondoAviso);
  return mensajes.join(QLatin1Char('\n'));
}

bool ModeloPalabras::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
  if (rol != Qt::EditRole || !indice.isValid()) return false;
  const int columna = columnaDeRegla(indice.column());
  if (columna < 0) return false;
  // One line of text: a pasted line break would start another line of the
  // file, a Ctrl-Z would end it. Control characters become blanks (tabs stay).
  // What the file cannot carry is taken out, and the reason told.
  telvio::Admitido admitido = telvio::admiteEnCelda(columna, valor.toString().toStdString());
  if (!admitido.motivo.empty()) emit textoRechazado(desdeUtf8(admitido.motivo));
  std::string nuevo = std::move(admitido.texto);
  const std::string antes = texto(indice.row(), columna);
  // Compared after cleaning, so typing only what gets taken out adds no undo step. It still counts
  // as accepted.
  if (nuevo == antes) return true;
  pila_.push(new CambiaTexto(*this, indice.row(), columna, antes, std::move(nuevo), sesion_));
  return true;
}

Qt::ItemFlags ModeloPalabras::flags(const QModelIndex& indice) const {
  if (!indice.isValid()) return Qt::NoItemFlags;
  // Selectable but not editable, so the view opens no editor on it; setData refuses it as well.
  if (indice.column() == kColDivision) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ModeloPalabras::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
  if (rol == Qt::ToolTipRole && orientacion == Qt::Horizontal) {
    if (seccion == kColPalabra)
      return QStringLiteral("La palabra tal como la ve el alumno, por ejemplo «jovencitas».");
    if (seccion == kColDivision) return ayudaDivision();
    // Each category's example, and when its column stays empty.
    static const char* const kEjemplos[kNumCategorias] = {
        "El lexema: «joven» en «jovencitas», «niñ» en «niñas». Toda palabra tiene lexema: esta columna "
        "no se deja vacía.",
        "Los prefijos, unidos por un guion si son varios: «re-des» en «redescubrir». Déjela vacía si la "
        "palabra no tiene ninguno.",
        "El interfijo: «c» en «jovencitas». Déjela vacía si la palabra no tiene ninguno.",
        "Los sufijos, unidos por un guion: «al-idad» en «nacionalidades». Déjela vacía si la palabra no "
        "tiene ninguno.",
        "La desinencia verbal: «ir» en «redescubrir», «ábamos» en «cantábamos». Déjela vacía si la "
        "palabra no es un verbo.",
        "El morfema de género: «a» en «niñas». Déjela vacía si la palabra no lo tiene.",
        "El morfema de número: «s» en «niñas», «es» en «árboles». Déjela vacía si la palabra no lo tiene.",
    };
    // Table columns 2 to 8 give examples 0 to 6.
    if (seccion >= kColPrimeraCategoria && seccion < kColumnas)
      return QString::fromUtf8(kEjemplos[seccion - kColPrimeraCategoria]);
    return {};
  }
  if (rol != Qt::DisplayRole) return {};
  if (orientacion == Qt::Vertical) return seccion + 1;
  if (seccion == kColPalabra) return QStringLiteral("Palabra");
  if (seccion == kColDivision) return QStringLiteral("División");
  return desdeUtf8(telvio::nombreCategoria(seccion - kColPrimeraCategoria + 1));
}
