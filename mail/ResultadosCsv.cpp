#include "ResultadosCsv.h"

#include <algorithm>

#include "Texto.h"

namespace telvio {

namespace {

constexpr char kSeparador = ';';
constexpr std::string_view kFinFila = "\r\n";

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
      // What the correction counted, as it counted it: a later edit of the
      // field changes neither the answer nor the verdict sent.
      const Corregida& registro = e.Corregidas[k][w];
      if (registro.veredicto == Veredicto::Ninguno) continue;
      const std::string esperada = cp1252AUtf8(e.Soluciones[k][w]);
      const std::string respuesta = cp1252AUtf8(registro.respuesta);
      const std::string categoria = cp1252AUtf8(kNombresCategoria[k - 1]);
      const bool acierto = registro.veredicto == Veredicto::Acierto;
      anadeFila(salida, {alumno, grupo, nombreFichero, fecha, palabra, categoria, esperada, respuesta,
                         acierto ? kAciertoSi : kAciertoNo});
    }
  }
  return salida;
}

std::string nombreAdjunto(std::string_view fichero, std::string_view alumno) {
  return nombreResultados(fichero, alumno, ".csv");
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
      if (i < texto.size() && texto[i] != kSeparador && texto[i] != '\r' && texto[i] != '\n') return false;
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
