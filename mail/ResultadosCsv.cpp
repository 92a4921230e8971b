#include "ResultadosCsv.h"

#include <algorithm>

#include "Texto.h"

namespace telvio {

namespace {

constexpr char kSeparador = ';';
constexpr std::string_view kFinFila = "\r\n";
constexpr std::size_t kLargoParteNombre = 60;

// What a spreadsheet reads as the start of a formula. A leading '-' before a
// letter stays as it is: "-s" and "-ción" are everyday answers here.
bool pareceFormula(std::string_view s) {
  if (s.empty()) return false;
  switch (s[0]) {
    case '=': case '+': case '@': case '\t': case '\r':
      return true;
    case '-': {
      if (s.size() == 1) return false;
      const auto c = static_cast<unsigned char>(s[1]);
      const bool letra = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
      return !letra;
    }
    case '\'':
      // Guarded too, so that reading back removes exactly what was added.
      return pareceFormula(s.substr(1));
    default:
      return false;
  }
}

// The plain ASCII letter of a Windows-1252 accented one, or 0.
char sinAcento(unsigned char c) {
  static constexpr std::string_view kDe = "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD9\xDA\xDB\xDC\xDD"
                                          "\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF5\xF6\xF9\xFA\xFB\xFC\xFD\xFF";
  static constexpr std::string_view kA = "AAAAAACEEEEIIIINOOOOOUUUUY"
                                         "aaaaaaceeeeiiiinooooouuuuyy";
  const std::size_t p = kDe.find(static_cast<char>(c));
  return p == std::string_view::npos ? 0 : kA[p];
}

}  // namespace

char quitaAcento(char c) {
  const char s = sinAcento(static_cast<unsigned char>(c));
  return s ? s : c;
}

namespace {

std::string parteSegura(std::string_view cp1252, std::string_view siVacia) {
  std::string r;
  for (char ch : cp1252) {
    const auto c = static_cast<unsigned char>(ch);
    char s = 0;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.') {
      s = static_cast<char>(c);
    } else {
      s = sinAcento(c);
    }
    if (s == 0) s = '_';
    // One '_' for a run of blanks or symbols.
    if (s == '_' && !r.empty() && r.back() == '_') continue;
    r += s;
    if (r.size() == kLargoParteNombre) break;
  }
  while (!r.empty() && (r.front() == '.' || r.front() == '_' || r.front() == '-')) r.erase(0, 1);
  while (!r.empty() && (r.back() == '.' || r.back() == '_')) r.pop_back();
  return r.empty() ? std::string(siVacia) : r;
}

void anadeFila(std::string& salida, const std::vector<std::string_view>& campos) {
  for (std::size_t i = 0; i < campos.size(); ++i) {
    if (i > 0) salida += kSeparador;
    salida += campoCsv(campos[i]);
  }
  salida += kFinFila;
}

}  // namespace

std::string campoCsv(std::string_view utf8) {
  std::string valor;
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

std::string csvResultados(const Ejercicio& e, std::string_view fichero, std::string_view fecha) {
  std::string salida(kBom);
  anadeFila(salida, {kColumnasCsv.begin(), kColumnasCsv.end()});
  const std::string alumno = cp1252AUtf8(e.NombreAlumno);
  const std::string grupo = cp1252AUtf8(e.CursoAlumno);
  const std::string nombreFichero = cp1252AUtf8(fichero);
  const int palabras = std::clamp(e.NumPalabras, 0, Ejercicio::MaxPalabras);
  for (int w = 1; w <= palabras; ++w) {
    const std::string palabra = cp1252AUtf8(e.Palabras[w]);
    for (int k = 1; k <= kNumCategorias; ++k) {
      const std::string& solucion = e.Soluciones[k][w];
      if (solucion.empty()) continue;
      const std::string esperada = cp1252AUtf8(solucion);
      const std::string respuesta = cp1252AUtf8(e.Respuestas[k][w]);
      const std::string categoria = cp1252AUtf8(kNombresCategoria[k - 1]);
      const bool acierto = mismaRespuesta(solucion, e.Respuestas[k][w]);
      anadeFila(salida, {alumno, grupo, nombreFichero, fecha, palabra, categoria, esperada,
                         respuesta, acierto ? kAciertoSi : kAciertoNo});
    }
  }
  return salida;
}

std::string nombreAdjunto(std::string_view fichero, std::string_view alumno) {
  const std::size_t punto = fichero.rfind('.');
  const std::string_view base = punto == std::string_view::npos || punto == 0 ? fichero
                                                                              : fichero.substr(0, punto);
  return "resultados-" + parteSegura(base, "palabras") + "-" + parteSegura(alumno, "alumno") +
         ".csv";
}

bool leeCsv(std::string_view texto, std::vector<std::vector<std::string>>& filas) {
  filas.clear();
  if (texto.starts_with(kBom)) texto.remove_prefix(kBom.size());
  std::vector<std::string> fila;
  std::string campo;
  bool citado = false;  // the field was quoted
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
      if (i < texto.size() && texto[i] != kSeparador && texto[i] != '\r' && texto[i] != '\n')
        return false;
      continue;
    }
    if (c == '"' && !citado) return false;
    if (c == kSeparador) {
      cierraCampo();
      ++i;
      continue;
    }
    if (!citado) {
      // The plain run up to the next separator, line end or quote, at once.
      std::size_t hasta = i;
      while (hasta < texto.size() && texto[hasta] != kSeparador && texto[hasta] != '\r' &&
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
  if (!campo.empty() || citado || !fila.empty()) {
    cierraCampo();
    filas.push_back(std::move(fila));
  }
  return true;
}

}  // namespace telvio
