#include "CorreoResultados.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "CorreoMime.h"
#include "Texto.h"

namespace telvio {

namespace {

// As the report shows a date: "15/12/2026 10:31".
std::string textoFecha(int anio, int mes, int dia, int hora, int minuto) {
  char t[32];
  std::snprintf(t, sizeof t, "%02d/%02d/%04d %02d:%02d", dia, mes, anio, hora, minuto);
  return t;
}

// The moment of a Date header as its sender's clock showed it.
std::string fechaDelCorreo(long long momento, int desfaseMinutos) {
  using namespace std::chrono;
  const sys_seconds local{seconds{momento + desfaseMinutos * 60LL}};
  const sys_days dia = floor<days>(local);
  const year_month_day f{dia};
  const hh_mm_ss hora{local - dia};
  return textoFecha(static_cast<int>(f.year()), static_cast<int>(static_cast<unsigned>(f.month())),
                    static_cast<int>(static_cast<unsigned>(f.day())), static_cast<int>(hora.hours().count()),
                    static_cast<int>(hora.minutes().count()));
}

// "Ana Pérez, 6º B  palabras1.txt = Aciertos: 38% Fallos:62%"; the figures
// stand until the attachment, if any, gives its own.
bool leeLinea(std::string_view linea, Envio& e) {
  std::optional<LineaResultados> l = leeLineaResultados(linea);
  if (!l) return false;
  e.alumno = std::move(l->alumno);
  e.grupo = std::move(l->grupo);
  e.fichero = std::move(l->fichero);
  e.pa = l->pa;
  e.pf = l->pf;
  return true;
}

// The answers' attachment: every row into the send, and the figures counted
// from them. False with the reason (said of the attachment) when it is not
// the attachment Telvio writes.
bool leeAdjunto(std::string_view csv, Envio& e, std::string& error) {
  std::vector<std::vector<std::string>> filas;
  if (!leeCsv(csv, filas)) {
    error = "tiene comillas sin cerrar o mal puestas";
    return false;
  }
  if (filas.empty() ||
      !std::equal(filas[0].begin(), filas[0].end(), kColumnasCsv.begin(), kColumnasCsv.end())) {
    error = "no empieza por la fila de títulos de Telvio";
    return false;
  }
  for (std::size_t i = 1; i < filas.size(); ++i) {
    auto& f = filas[i];
    if (f.size() == 1 && f[0].empty()) continue;  // a blank line
    const std::string fila = "la fila " + std::to_string(i + 1);
    if (f.size() != kColumnasCsv.size()) {
      error = fila + " no tiene " + std::to_string(kColumnasCsv.size()) + " columnas";
      return false;
    }
    FilaRespuesta r;
    r.categoria = numeroCategoriaCsv(f[kCsvCategoria]);
    if (r.categoria == 0) {
      error = fila + " tiene una categoría desconocida (" + f[kCsvCategoria] + ")";
      return false;
    }
    if (f[kCsvAcierto] != kAciertoSi && f[kCsvAcierto] != kAciertoNo) {
      error = fila + " no dice «sí» ni «no» en la columna Acierto";
      return false;
    }
    if (e.filas.empty()) {
      // The first row names the pupil, the group, the word file and the
      // moment as the pupil's program had them.
      e.alumno = std::move(f[kCsvAlumno]);
      e.grupo = std::move(f[kCsvGrupo]);
      e.fichero = std::move(f[kCsvFichero]);
      if (const std::optional<FechaCsv> d = leeFechaCsv(f[kCsvFecha]))
        e.fecha = textoFecha(d->anio, d->mes, d->dia, d->hora, d->minuto);
    }
    r.palabra = std::move(f[kCsvPalabra]);
    r.esperada = std::move(f[kCsvEsperada]);
    r.respuesta = std::move(f[kCsvRespuesta]);
    r.acierto = f[kCsvAcierto] == kAciertoSi;
    (r.acierto ? e.aciertos : e.fallos)++;
    e.filas.push_back(std::move(r));
  }
  e.conDetalle = true;
  e.pa = porcentaje(e.aciertos, static_cast<long long>(e.aciertos) + e.fallos);
  e.pf = porcentaje(e.fallos, static_cast<long long>(e.aciertos) + e.fallos);
  return true;
}

// The part's text in UTF-8: `copia` holds it when it had to be converted.
std::string_view enUtf8(const ParteMime& p, std::string& copia) {
  if (p.charset == "iso-8859-1" || p.charset == "windows-1252" || p.charset == "iso-8859-15") {
    copia = cp1252AUtf8(p.datos);
    return copia;
  }
  return p.datos;
}

constexpr int kReenviosMaximos = 4;

CorreoInterpretado interpreta(std::string_view crudo, int profundidad) {
  CorreoInterpretado c;
  CorreoMime m;
  std::string error;
  const bool leido = leeCorreoMime(crudo, m, error);
  c.asunto = m.asunto;
  c.remitente = m.remitente;
  long long momento = 0;
  int desfase = 0;
  if (leeFechaCorreo(m.fecha, momento, &desfase)) {
    c.fecha = fechaDelCorreo(momento, desfase);
  } else {
    momento = 0;
  }
  if (!leido) {
    c.tipo = TipoCorreo::Defectuoso;
    c.error = std::move(error);
    return c;
  }
  if (!m.asunto.starts_with(kPrefijoAsunto)) {
    // A results mail forwarded as an attachment is that mail.
    for (const ParteMime& p : m.partes) {
      if (p.tipo != "message/rfc822" || profundidad >= kReenviosMaximos) continue;
      CorreoInterpretado dentro = interpreta(p.datos, profundidad + 1);
      if (dentro.tipo == TipoCorreo::Resultados) return dentro;
    }
    return c;
  }

  c.tipo = TipoCorreo::Defectuoso;
  Envio& e = c.envio;
  e.idMensaje = m.idMensaje;
  e.momento = momento;
  e.fecha = c.fecha;
  const ParteMime* texto = nullptr;
  const ParteMime* adjunto = nullptr;
  for (const ParteMime& p : m.partes) {
    if (!texto && p.tipo == "text/plain" && p.nombre.empty()) texto = &p;
    if (!adjunto && esAdjuntoResultados(p.tipo, p.nombre)) adjunto = &p;
  }
  if (!texto) {
    c.error = "no tiene la línea de resultados";
    return c;
  }
  std::string copia;
  const std::string_view cuerpo = enUtf8(*texto, copia);
  if (!leeLinea(cuerpo.substr(0, cuerpo.find('\n')), e)) {
    c.error = "la línea de resultados no tiene la forma «" + std::string(kFormaLineaResultados) + "»";
    return c;
  }
  if (adjunto) {
    std::string motivo;
    std::string copiaAdjunto;
    if (!leeAdjunto(enUtf8(*adjunto, copiaAdjunto), e, motivo)) {
      c.error = "el adjunto " + adjunto->nombre + " no se puede leer: " + motivo;
      return c;
    }
  }
  c.tipo = TipoCorreo::Resultados;
  return c;
}

}  // namespace

CorreoInterpretado interpretaCorreo(std::string_view crudo) { return interpreta(crudo, 0); }

}  // namespace telvio
