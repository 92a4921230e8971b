// The results mail as composed for the server, from any pupil name and group
// (Windows-1252, as the pupil-data dialog stores them) and from any body bytes,
// with and without the answers' attachment built from any exercise state.
// The message must be something every SMTP server takes as it is: 7-bit text,
// CR LF line ends only, no line over 998 bytes, no body line that is a lone
// dot; and the receiver must get back exactly the subject, body and
// attachment we sent, and from the attachment every answer of the state; and
// the results line reads back what it was written with.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ComposicionCorreo.h"
#include "CorreoMime.h"
#include "FormatoResultados.h"
#include "ResultadosCsv.h"
#include "Propiedades.h"
#include "Texto.h"

namespace {

using namespace telvio;
using telvio::fuzz::exige;

constexpr std::size_t kLargoMaximoLinea = 998;

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::string_view> lineas(std::string_view m) {
  std::vector<std::string_view> r;
  std::size_t inicio = 0;
  while (inicio < m.size()) {
    const std::size_t fin = m.find("\r\n", inicio);
    exige(fin != std::string_view::npos, "the message ends in CR LF");
    r.push_back(m.substr(inicio, fin - inicio));
    inicio = fin + 2;
  }
  return r;
}

// Quoted-printable decoding (RFC 2045), strict: anything malformed is a failure.
std::optional<std::string> decodificaQP(const std::vector<std::string_view>& cuerpo) {
  std::string r;
  for (std::string_view l : cuerpo) {
    bool suave = false;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i] != '=') {
        r += l[i];
        continue;
      }
      if (i + 1 == l.size()) {
        suave = true;
        break;
      }
      if (i + 2 >= l.size()) return std::nullopt;
      const int a = valorHex(l[i + 1]), b = valorHex(l[i + 2]);
      if (a < 0 || b < 0) return std::nullopt;
      r += static_cast<char>(a * 16 + b);
      i += 2;
    }
    if (!suave) r += "\r\n";
  }
  return r;
}

std::optional<std::string> decodificaBase64(std::string_view t) {
  static constexpr std::string_view kTabla =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (t.size() % 4 != 0) return std::nullopt;
  std::string r;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    unsigned v = 0;
    int relleno = 0;
    for (int j = 0; j < 4; ++j) {
      const char c = t[i + j];
      unsigned d = 0;
      if (c == '=') {
        if (i + 4 != t.size() || j < 2) return std::nullopt;
        ++relleno;
      } else {
        if (relleno) return std::nullopt;
        const std::size_t p = kTabla.find(c);
        if (p == std::string_view::npos) return std::nullopt;
        d = static_cast<unsigned>(p);
      }
      v = (v << 6) | d;
    }
    r += static_cast<char>((v >> 16) & 0xFF);
    if (relleno < 2) r += static_cast<char>((v >> 8) & 0xFF);
    if (relleno < 1) r += static_cast<char>(v & 0xFF);
  }
  return r;
}

// The Subject header's value, unfolded and decoded (RFC 2047 "B" words only).
std::optional<std::string> decodificaAsunto(const std::vector<std::string_view>& cabeceras) {
  constexpr std::string_view kNombre = "Subject: ";
  std::vector<std::string_view> partes;
  for (std::size_t i = 0; i < cabeceras.size(); ++i) {
    if (!cabeceras[i].starts_with(kNombre)) continue;
    partes.push_back(cabeceras[i].substr(kNombre.size()));
    for (std::size_t j = i + 1; j < cabeceras.size() && cabeceras[j].starts_with(' '); ++j)
      partes.push_back(cabeceras[j].substr(1));
    break;
  }
  if (partes.empty()) return std::nullopt;
  constexpr std::string_view kInicio = "=?UTF-8?B?", kFin = "?=";
  if (partes.size() == 1 && !partes[0].starts_with(kInicio)) return std::string(partes[0]);
  std::string r;
  for (std::string_view p : partes) {
    if (!p.starts_with(kInicio) || !p.ends_with(kFin)) return std::nullopt;
    const auto trozo = decodificaBase64(p.substr(kInicio.size(), p.size() - kInicio.size() - kFin.size()));
    if (!trozo) return std::nullopt;
    r += *trozo;
  }
  return r;
}

void compruebaLineas(const std::string& m) {
  for (std::size_t i = 0; i < m.size(); ++i) {
    const auto c = static_cast<unsigned char>(m[i]);
    exige(c != 0 && c < 0x80, "the message is 7-bit text without NUL");
    if (c == '\r') exige(i + 1 < m.size() && m[i + 1] == '\n', "no bare CR");
    if (c == '\n') exige(i > 0 && m[i - 1] == '\r', "no bare LF");
  }
  const auto todas = lineas(m);
  std::size_t separacion = todas.size();
  for (std::size_t i = 0; i < todas.size(); ++i) {
    exige(todas[i].size() <= kLargoMaximoLinea, "no line over 998 bytes");
    if (todas[i].empty() && separacion == todas.size()) separacion = i;
  }
  exige(separacion < todas.size(), "headers and body are separated by an empty line");
  for (std::size_t i = separacion; i < todas.size(); ++i)
    exige(todas[i] != ".", "no body line is a lone dot");
}

void compruebaMensaje(const DatosMensaje& d) {
  const std::string m = componeMensaje(d);
  compruebaLineas(m);
  const auto todas = lineas(m);
  std::size_t separacion = 0;
  while (!todas[separacion].empty()) ++separacion;
  const std::vector<std::string_view> cabeceras(todas.begin(), todas.begin() + separacion);
  const std::vector<std::string_view> cuerpo(todas.begin() + separacion + 1, todas.end());

  const auto asunto = decodificaAsunto(cabeceras);
  exige(asunto.has_value(), "the subject can be decoded");
  exige(*asunto == d.asunto, "the subject decodes to what was sent");
  const auto texto = decodificaQP(cuerpo);
  exige(texto.has_value(), "the body is valid quoted-printable");
  // An empty body still ends the message with CR LF.
  exige(*texto == d.cuerpo || (d.cuerpo.empty() && *texto == "\r\n"), "the body decodes to what was sent");
}

// The multipart message: the report's own reader gets back the body, the
// attachment byte for byte, and from it every answer of the state.
void compruebaConAdjunto(DatosMensaje d, const Ejercicio& e, const std::string& fichero) {
  const std::string csv = csvResultados(e, fichero, "2026-12-15 10:31:05");
  d.adjuntos = {{nombreAdjunto(fichero, e.NombreAlumno), std::string(kTipoAdjunto), csv}};
  const std::string m = componeMensaje(d);
  compruebaLineas(m);
  CorreoMime leido;
  std::string error;
  exige(leeCorreoMime(m, leido, error), "the multipart message can be read back");
  exige(leido.asunto == d.asunto, "the subject reads back");
  exige(leido.partes.size() == 2, "two parts");
  exige(leido.partes[0].datos == d.cuerpo, "the text part reads back");
  exige(leido.partes[1].datos == csv, "the attachment reads back");
  exige(leido.partes[1].nombre == d.adjuntos[0].nombre, "the attachment keeps its name");

  std::vector<std::vector<std::string>> filas;
  exige(leeCsv(csv, filas), "the attachment is well-formed CSV");
  std::size_t f = 1;
  for (int w = 1; w <= e.NumPalabras; ++w) {
    for (int k = 1; k <= kNumCategorias; ++k) {
      const Corregida& c = e.Corregidas[k][w];
      if (c.veredicto == Veredicto::Ninguno) continue;
      exige(f < filas.size() && filas[f].size() == kColumnasCsv.size(), "one full row per counted answer");
      const auto& fila = filas[f++];
      exige(fila[0] == cp1252AUtf8(e.NombreAlumno) && fila[1] == cp1252AUtf8(e.CursoAlumno) &&
                fila[2] == cp1252AUtf8(fichero) && fila[4] == cp1252AUtf8(e.Palabras[w]) &&
                fila[6] == cp1252AUtf8(e.Soluciones[k][w]) && fila[7] == cp1252AUtf8(c.respuesta),
            "every field reads back");
      exige(fila[8] == (c.veredicto == Veredicto::Acierto ? kAciertoSi : kAciertoNo),
            "the hit is the correction's");
    }
  }
  exige(f == filas.size(), "no row beyond the answers");
}

// The results line reads back the name, group and word file it was written
// with, in either encoding, wherever its marks cannot be mistaken: a name
// that is not empty, a group without ", ", a file's name that neither holds
// two blanks together nor starts with one.
void compruebaLineaResultados(const std::string& alumno, const std::string& curso,
                              const std::string& fichero) {
  if (curso.find(", ") != std::string::npos || fichero.find("  ") != std::string::npos ||
      fichero.starts_with(' '))
    return;
  for (const bool utf8 : {false, true}) {
    const auto como = [utf8](const std::string& t) { return utf8 ? cp1252AUtf8(t) : t; };
    const std::optional<LineaResultados> l =
        leeLineaResultados(como(lineaResultados(alumno, curso, resumenResultados(fichero, 38, 62))) + "\r\n");
    exige(l.has_value() == !alumno.empty(), "a results line with a name reads back, one without is refused");
    if (!l) continue;
    exige(l->alumno == como(alumno) && l->grupo == como(curso) && l->fichero == como(fichero),
          "name, group and word file read back");
    exige(l->pa == 38 && l->pf == 62, "the percentages read back");
  }
}

DatosMensaje datosFijos() {
  DatosMensaje d;
  d.remitente = "telvio@colegio.example";
  d.destinatarios = {"profesora@colegio.example", "jefatura@colegio.example"};
  d.fecha = "Tue, 15 Dec 2026 03:31:00 +0100";
  d.idMensaje = "<0123456789abcdef.0123456789abcdef@colegio.example>";
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  FuzzedDataProvider entrada(datos, largo);
  // As the pupil-data dialog stores them: Windows-1252, at most 80 characters.
  const std::string alumno = recorta(entrada.ConsumeRandomLengthString(200), kLargoLinea);
  const std::string curso = recorta(entrada.ConsumeRandomLengthString(200), kLargoLinea);
  const std::string fichero = entrada.ConsumeRandomLengthString(300);
  Ejercicio e;
  e.NombreAlumno = alumno;
  e.CursoAlumno = curso;
  e.NumPalabras = entrada.ConsumeIntegralInRange(0, Ejercicio::MaxPalabras);
  for (int w = 1; w <= e.NumPalabras; ++w) {
    e.Palabras[w] = recorta(entrada.ConsumeRandomLengthString(100), kLargoLinea);
    const auto categorias = entrada.ConsumeIntegral<std::uint8_t>();
    for (int k = 1; k <= kNumCategorias; ++k) {
      if (!(categorias & (1u << (k - 1)))) continue;
      e.Soluciones[k][w] = recorta(entrada.ConsumeRandomLengthString(80), kLargoRespuesta);
      e.Respuestas[k][w] = recorta(entrada.ConsumeRandomLengthString(80), kLargoRespuesta);
    }
    // Every word corrected, as it is before the results are sent.
    e.Resuelta[w] = true;
    for (int k = 1; k <= kNumCategorias; ++k)
      e.Corregidas[k][w] = corrigeRespuesta(e.Soluciones[k][w], e.Respuestas[k][w]);
  }
  const std::string asuntoLibre = entrada.ConsumeRandomLengthString(400);
  const std::string cuerpoLibre = entrada.ConsumeRemainingBytesAsString();

  // The results mail the exercise sends, through the same conversion as the client.
  DatosMensaje d = datosFijos();
  d.asunto = cp1252AUtf8(std::string(kPrefijoAsunto) + "15/12/2026 04:31:00");
  d.cuerpo = cp1252AUtf8(lineaResultados(alumno, curso, resumenResultados(fichero, 100, 0)) + "\r\n");
  compruebaMensaje(d);
  compruebaConAdjunto(d, e, fichero);
  compruebaLineaResultados(alumno, curso, fichero);

  // Any bytes at all, valid UTF-8 or not, in the subject and the body.
  d.asunto = asuntoLibre;
  d.cuerpo = cuerpoLibre;
  compruebaMensaje(d);
  return 0;
}
