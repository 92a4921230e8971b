/*
 * Writes a pupil's results as a one-line summary and as CSV rows, and reads both back. The line is
 * built from fixed marks, and its reader checks the figures first and then splits the names from
 * the right. In a CSV field the formula guard goes on before the quotes, and the reader takes them
 * off in the reverse order. Both sides ask pareceFormula, so a change to it alters what is written
 * and what is undone. Readers answer text out of form with nothing or false.
 */
#include "FormatoResultados.h"

#include <cstdio>

#include "Texto.h"

namespace telvio {

namespace {

constexpr std::string_view kMarcaAciertos = " = Aciertos: ";
// Begins with the '%' that closes the first figure, so leePorcentaje stops before it and the mark
// is matched whole.
constexpr std::string_view kMarcaFallos = "% Fallos:";
constexpr std::string_view kMarcaPorcentaje = "%";
constexpr std::string_view kTrasAlumno = ", ";
constexpr std::string_view kTrasGrupo = "  ";
constexpr std::string_view kInicioNombre = "resultados-";
constexpr std::string_view kExtensionAdjunto = ".csv";
constexpr int kMaxPorcentaje = 100;

// A percentage of one to three digits (a fourth would be over 100 anyway).
bool leePorcentaje(std::string_view& s, int& n) {
  std::size_t i = 0;
  n = 0;
  while (i < s.size() && i < 4 && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  // Stopping at four digits keeps n from overflowing however long the run is. On failure s is left
  // unshortened, though n has already been changed.
  if (i == 0 || n > kMaxPorcentaje) return false;
  s.remove_prefix(i);
  return true;
}

// What a spreadsheet reads as the start of a formula. A leading '-' before a
// letter stays as it is: "-s" and "-ción" are everyday answers here.
bool pareceFormula(std::string_view s) {
  if (s.empty()) return false;
  switch (s[0]) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '-': {
      if (s.size() == 1) return false;
      // Plain char may be signed, and then no byte would reach 0x80; the cast lets accented
      // letters count as letters in UTF-8 and Windows-1252 alike. So "-5" is guarded and "-ción"
      // is not.
      const auto c = static_cast<unsigned char>(s[1]);
      const bool letra = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
      return !letra;
    }
    // The text "'=1" is written as "''=1" and loses one apostrophe on reading; "'hola" is not
    // guarded and comes back whole.
    case '\'':
      // Guarded too, so that reading back removes exactly what was added.
      return pareceFormula(s.substr(1));
    default:
      return false;
  }
}

}  // namespace

// Both figures must lie in 0..100: they are written unchecked, but leeLineaResultados refuses a
// line with a larger or negative one.
std::string resumenResultados(std::string_view fichero, int pa, int pf) {
  std::string s(fichero);
  s += kMarcaAciertos;
  s += std::to_string(pa);
  s += kMarcaFallos;
  s += std::to_string(pf);
  s += kMarcaPorcentaje;
  return s;
}

std::string lineaResultados(std::string_view alumno, std::string_view grupo, std::string_view resumen) {
  std::string s(alumno);
  s += kTrasAlumno;
  s += grupo;
  s += kTrasGrupo;
  s += resumen;
  return s;
}

std::optional<LineaResultados> leeLineaResultados(std::string_view linea) {
  while (!linea.empty() && (linea.back() == ' ' || linea.back() == '\r' || linea.back() == '\n'))
    linea.remove_suffix(1);
  LineaResultados r;
  const std::size_t marca = linea.rfind(kMarcaAciertos);
  if (marca == std::string_view::npos) return std::nullopt;
  std::string_view cifras = linea.substr(marca + kMarcaAciertos.size());
  if (!leePorcentaje(cifras, r.pa) || !cifras.starts_with(kMarcaFallos)) return std::nullopt;
  cifras.remove_prefix(kMarcaFallos.size());
  // What remains must be exactly "%", so any text after the second figure refuses the line.
  if (!leePorcentaje(cifras, r.pf) || cifras != kMarcaPorcentaje) return std::nullopt;
  // The marks are searched from the right: a name holds ", " more often than
  // a group, and names and groups hold a slip's double blank more often than
  // a word file's name does.
  const std::string_view izquierda = linea.substr(0, marca);
  // In "Núñez Gil, Lucía, 6º B  palabras1.txt" the last two blanks set off the file, then the last
  // ", " sets off "6º B", and the name keeps its own comma.
  const std::size_t blancos = izquierda.rfind(kTrasGrupo);
  if (blancos == std::string_view::npos) return std::nullopt;
  r.fichero = izquierda.substr(blancos + kTrasGrupo.size());
  const std::string_view personas = izquierda.substr(0, blancos);
  const std::size_t coma = personas.rfind(kTrasAlumno);
  // An empty pupil's name refuses the line; an empty group or file name does not.
  if (coma == std::string_view::npos || coma == 0) return std::nullopt;
  r.alumno = personas.substr(0, coma);
  r.grupo = personas.substr(coma + kTrasAlumno.size());
  return r;
}

std::string parteFicheroResultados(std::string_view fichero) {
  // Only the last extension goes: "a.b.txt" gives "a.b". A name whose only dot comes first, such
  // as ".txt", is kept whole rather than cut to nothing.
  const std::size_t punto = fichero.rfind('.');
  const std::string_view base =
      punto == std::string_view::npos || punto == 0 ? fichero : fichero.substr(0, punto);
  return parteSegura(base, "palabras");
}

std::string nombreResultados(std::string_view fichero, std::string_view alumno, std::string_view extension) {
  std::string s(kInicioNombre);
  s += parteFicheroResultados(fichero);
  s += '-';
  s += parteSegura(alumno, "alumno");
  s += extension;
  return s;
}

std::string nombreAdjunto(std::string_view fichero, std::string_view alumno) {
  return nombreResultados(fichero, alumno, kExtensionAdjunto);
}

bool esAdjuntoResultados(std::string_view tipo, std::string_view nombre) {
  // The type is compared exactly, capitals included, so the caller must pass it without
  // parameters. Either test is enough by itself.
  const std::string_view sinParametros = kTipoAdjunto.substr(0, kTipoAdjunto.find(';'));
  return tipo == sinParametros || nombre.ends_with(kExtensionAdjunto);
}

std::string textoFechaCsv(const FechaCsv& f) {
  char t[48];
  std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d", f.anio, f.mes, f.dia, f.hora, f.minuto,
                f.segundo);
  return t;
}

std::optional<FechaCsv> leeFechaCsv(std::string_view texto) {
  // Digits where "2026-12-15 10:31" has them, its marks between.
  constexpr std::string_view kForma = "0000-00-00 00:00";
  if (texto.size() < kForma.size()) return std::nullopt;
  // A '0' in the form stands for any digit, and other characters for themselves. Ranges are not
  // checked: month 13 is returned as 13.
  for (std::size_t i = 0; i < kForma.size(); ++i) {
    const bool cifra = texto[i] >= '0' && texto[i] <= '9';
    if (kForma[i] == '0' ? !cifra : texto[i] != kForma[i]) return std::nullopt;
  }
  auto numero = [texto](std::size_t desde, std::size_t cifras) {
    int n = 0;
    for (std::size_t i = desde; i < desde + cifras; ++i) n = n * 10 + (texto[i] - '0');
    return n;
  };
  FechaCsv f;
  f.anio = numero(0, 4);
  f.mes = numero(5, 2);
  f.dia = numero(8, 2);
  f.hora = numero(11, 2);
  f.minuto = numero(14, 2);
  // Seconds count only when complete: "10:31:5" leaves them at 0 and the date is still accepted.
  if (texto.size() >= 19 && texto[16] == ':' && texto[17] >= '0' && texto[17] <= '9' && texto[18] >= '0' &&
      texto[18] <= '9')
    f.segundo = numero(17, 2);
  return f;
}

const std::string& categoriaCsv(int categoria) {
  // Built once, on the first call, so the returned reference stays good for later calls. Entry 0
  // is an empty string, which lets the category number serve as index; a number outside 0..7 makes
  // at() throw.
  static const auto kNombres = [] {
    std::array<std::string, kNumCategorias + 1> n;
    for (int k = 1; k <= kNumCategorias; ++k) n[k] = cp1252AUtf8(kNombresCategoria[k - 1]);
    return n;
  }();
  return kNombres.at(static_cast<std::size_t>(categoria));
}

int numeroCategoriaCsv(std::string_view nombre) {
  for (int k = 1; k <= kNumCategorias; ++k)
    if (nombre == categoriaCsv(k)) return k;
  return 0;
}

std::string campoCsv(std::string_view utf8) {
  std::string valor;
  // The apostrophe goes in before the quoting is decided, so it ends up inside the quotes: =a;b is
  // written as "'=a;b".
  if (pareceFormula(utf8)) valor = "'";
  valor += utf8;
  const bool comillas = valor.find_first_of(";\"\r\n") != std::string::npos ||
                        (!valor.empty() && (valor.front() == ' ' || valor.back() == ' '));
  if (!comillas) return valor;
  std::string r = "\"";
  for (char c : valor) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

void anadeFilaCsv(std::string& salida, const std::vector<std::string_view>& campos) {
  for (std::size_t i = 0; i < campos.size(); ++i) {
    if (i > 0) salida += kSeparadorCsv;
    salida += campoCsv(campos[i]);
  }
  // A row without fields is a bare line end, which leeCsv reads back as one empty field.
  salida += kFinFilaCsv;
}

bool leeCsv(std::string_view texto, std::vector<std::vector<std::string>>& filas) {
  filas.clear();
  if (texto.starts_with(kBom)) texto.remove_prefix(kBom.size());
  std::vector<std::string> fila;
  std::string campo;
  bool citado = false;  // the field was quoted
  // Ends a field, quoted or not, and makes the state ready for the next one. The guard is undone
  // here, after the quotes are gone, because campoCsv added it before them.
  auto cierraCampo = [&] {
    // Undo the formula guard: exactly one apostrophe added before text that
    // looks like a formula.
    if (campo.size() > 1 && campo.front() == '\'' && pareceFormula(std::string_view(campo).substr(1))) {
      campo.erase(0, 1);
    }
    fila.push_back(std::move(campo));
    campo = std::string();
    citado = false;
  };
  std::size_t i = 0;
  while (i < texto.size()) {
    const char c = texto[i];
    if (c == '"' && campo.empty() && !citado) {
      // A quoted field, up to its closing quote.
      citado = true;
      ++i;
      while (true) {
        if (i >= texto.size()) return false;
        if (texto[i] == '"') {
          // Two quotes together stand for one and do not close the field: "a""b" gives a"b.
          if (i + 1 < texto.size() && texto[i + 1] == '"') {
            campo += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        campo += texto[i++];
      }
      // After the closing quote only a separator, a line end or the end of the text may follow. On
      // false, filas still holds the rows completed so far.
      if (i < texto.size() && texto[i] != kSeparadorCsv && texto[i] != '\r' && texto[i] != '\n') return false;
      continue;
    }
    if (c == '"' && !citado) return false;
    if (c == kSeparadorCsv) {
      cierraCampo();
      ++i;
      continue;
    }
    if (!citado) {
      // The plain run up to the next separator, line end or quote, at once.
      std::size_t hasta = i;
      while (hasta < texto.size() && texto[hasta] != kSeparadorCsv && texto[hasta] != '\r' &&
             texto[hasta] != '\n' && texto[hasta] != '"')
        ++hasta;
      if (hasta > i) {
        campo.append(texto.substr(i, hasta - i));
        i = hasta;
        continue;
      }
    }
    if (c == '\r' || c == '\n') {
      cierraCampo();
      filas.push_back(std::move(fila));
      fila = {};
      fila.reserve(kColumnasCsv.size());
      i += (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (citado) return false;
    campo += c;
    ++i;
  }
  // Adds a last row that has no line end. After a final line end all three are clear and no empty
  // row appears; "a;" still gets its empty second field, and citado keeps a closing "" from being
  // lost.
  if (!campo.empty() || citado || !fila.empty()) {
    cierraCampo();
    filas.push_back(std::move(fila));
  }
  return true;
}

}  // namespace telvio
