#include "ComposicionCorreo.h"

#include <QByteArray>

#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "Direcciones.h"
#include "FormatoResultados.h"
#include "Texto.h"

namespace telvio {

namespace {

constexpr std::size_t kLargoLineaQP = 76;
constexpr std::size_t kLargoCabecera = 78;  // recommended header line length
constexpr std::string_view kCrLf = "\r\n";
constexpr char kHex[] = "0123456789ABCDEF";

void anadeEscapado(std::string& salida, unsigned char c) {
  salida += '=';
  salida += kHex[c >> 4];
  salida += kHex[c & 0x0F];
}

bool esAsciiImprimible(std::string_view s) {
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

std::string base64(std::string_view datos) {
  return QByteArray::fromRawData(datos.data(), static_cast<qsizetype>(datos.size())).toBase64().toStdString();
}

std::string base64EnLineas(std::string_view datos) {
  // 57 bytes to a line; only the last line can hold the padding.
  constexpr std::size_t kLargoLineaBase64 = 76;
  const std::string todo = base64(datos);
  std::string salida;
  for (std::size_t i = 0; i < todo.size(); i += kLargoLineaBase64) {
    salida += std::string_view(todo).substr(i, kLargoLineaBase64);
    salida += kCrLf;
  }
  return salida;
}


std::string codificaQP(std::string_view texto) {
  std::string salida;
  std::string linea;  // the encoded line being built, without its break

  // Appends one byte, literally or as =XX, breaking the line softly first when
  // it would not fit together with a possible "=". A dot that opens a line is
  // escaped too, so no SMTP server that mishandles dot-stuffing can eat it.
  auto anade = [&](unsigned char c, bool literal) {
    if (linea.size() + (literal ? 1 : 3) > kLargoLineaQP - 1) {
      salida += linea;
      salida += "=\r\n";
      linea.clear();
    }
    if (literal && !(c == '.' && linea.empty())) {
      linea += static_cast<char>(c);
    } else {
      anadeEscapado(linea, c);
    }
  };

  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
      salida += linea;
      salida += kCrLf;
      linea.clear();
      ++i;
      continue;
    }
    const bool finDeLinea = i + 1 == texto.size() || texto.substr(i + 1, 2) == kCrLf;
    const bool blanco = c == ' ' || c == '\t';
    anade(c, (c >= 33 && c <= 126 && c != '=') || (blanco && !finDeLinea));
  }
  salida += linea;
  // A text that does not end in CR LF ends in a soft break: the message still
  // ends in CR LF and decoding adds nothing.
  if (!texto.empty() && !texto.ends_with(kCrLf)) salida += "=\r\n";
  return salida;
}

std::string codificaCabecera(std::string_view utf8, std::size_t largoNombre) {
  // Text that could be read as an encoded-word is encoded too, so a reader
  // never decodes what was meant literally.
  if (esAsciiImprimible(utf8) && largoNombre + utf8.size() <= kLargoCabecera &&
      utf8.find("=?") == std::string_view::npos) {
    return std::string(utf8);
  }
  // Anything else, long ASCII text included, as encoded-words that fill each
  // line up to 78 characters, never cutting a UTF-8 sequence, one per line.
  constexpr std::size_t kMarco = std::string_view("=?UTF-8?B?").size() + 2;  // and "?="
  std::string salida;
  std::size_t ocupado = largoNombre;  // what precedes the word on its line
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t libre = kLargoCabecera - std::min(ocupado, kLargoCabecera - kMarco - 4);
    const std::size_t bytesPorPalabra = (libre - kMarco) / 4 * 3;
    std::size_t fin = i;
    while (fin < utf8.size()) {
      // A whole character, or the bytes of a broken one, so an invalid text is still cut somewhere.
      const std::size_t largo = leeUtf8(utf8.substr(fin)).largo;
      if (fin + largo - i > bytesPorPalabra) break;
      fin += largo;
    }
    if (fin == i) fin = i + 1;  // never stall on a stray byte
    if (!salida.empty()) salida += "\r\n ";
    salida += "=?UTF-8?B?";
    salida += base64(utf8.substr(i, fin - i));
    salida += "?=";
    i = fin;
    ocupado = 1;
  }
  return salida;
}

namespace {

// A moment as the local zone shows it: the calendar day, the time of day and
// the zone's offset from UTC.
struct FechaLocal {
  std::chrono::year_month_day dia;
  std::chrono::weekday diaSemana;
  std::chrono::hh_mm_ss<std::chrono::seconds> hora;
  std::chrono::minutes desfase;  // east of UTC
};

// The one place the local zone is asked. libstdc++ 12 has no
// std::chrono::current_zone, so the zone's offset at that moment comes from
// localtime_r, and the rest is calendar arithmetic.
FechaLocal fechaLocal(std::time_t momento) {
  using namespace std::chrono;
  std::tm local{};
  localtime_r(&momento, &local);
  const seconds desfase{local.tm_gmtoff};
  const local_seconds reloj{seconds{momento} + desfase};
  const local_days dia = floor<days>(reloj);
  return {year_month_day{dia}, weekday{dia}, hh_mm_ss{reloj - dia}, duration_cast<minutes>(desfase)};
}

}  // namespace

std::string fechaCorreo(std::time_t momento) {
  static constexpr std::array<const char*, 7> kDias{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMeses{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const FechaLocal f = fechaLocal(momento);
  const long desfase = f.desfase.count();
  const long absoluto = desfase < 0 ? -desfase : desfase;
  char texto[64];
  std::snprintf(texto, sizeof texto, "%s, %u %s %d %02ld:%02ld:%02ld %c%02ld%02ld",
                kDias[f.diaSemana.c_encoding()], static_cast<unsigned>(f.dia.day()),
                kMeses[static_cast<unsigned>(f.dia.month()) - 1], static_cast<int>(f.dia.year()),
                static_cast<long>(f.hora.hours().count()), static_cast<long>(f.hora.minutes().count()),
                static_cast<long>(f.hora.seconds().count()), desfase < 0 ? '-' : '+', absoluto / 60,
                absoluto % 60);
  return texto;
}

std::string fechaAsunto(std::time_t momento) {
  const FechaLocal f = fechaLocal(momento);
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02u/%02u/%02d %02ld:%02ld", static_cast<unsigned>(f.dia.day()),
                static_cast<unsigned>(f.dia.month()), static_cast<int>(f.dia.year()) % 100,
                static_cast<long>(f.hora.hours().count()), static_cast<long>(f.hora.minutes().count()));
  return texto;
}

std::string fechaHoraLocal(std::time_t momento) {
  const FechaLocal f = fechaLocal(momento);
  return textoFechaCsv(
      {static_cast<int>(f.dia.year()), static_cast<int>(static_cast<unsigned>(f.dia.month())),
       static_cast<int>(static_cast<unsigned>(f.dia.day())), static_cast<int>(f.hora.hours().count()),
       static_cast<int>(f.hora.minutes().count()), static_cast<int>(f.hora.seconds().count())});
}

std::string nuevoIdMensaje(std::string_view dominio) {
  std::random_device azar;
  char texto[40];
  std::snprintf(texto, sizeof texto, "%08x%08x.%08x%08x", azar(), azar(), azar(), azar());
  std::string id = "<";
  id += texto;
  id += '@';
  id += esDominio(dominio) ? dominio : std::string_view("telvio.invalid");
  id += '>';
  return id;
}

namespace {

bool esNombreAdjunto(std::string_view n) {
  if (n.empty() || n.size() > 160) return false;
  for (char ch : n) {
    const auto c = static_cast<unsigned char>(ch);
    const bool valido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
    if (!valido) return false;
  }
  return true;
}

bool esTipo(std::string_view t) {
  return !t.empty() && t.size() <= 200 && esAsciiImprimible(t) &&
         t.find_first_of("\"\\") == std::string_view::npos;
}

}  // namespace

std::string componeMensaje(const DatosMensaje& datos) {
  if (!esDireccionSimple(datos.remitente) || datos.destinatarios.empty()) {
    throw std::invalid_argument("componeMensaje: remitente o destinatarios no válidos");
  }
  for (const auto& d : datos.destinatarios) {
    if (!esDireccionSimple(d)) throw std::invalid_argument("componeMensaje: destinatario no válido");
  }
  if (!esAsciiImprimible(datos.fecha) || !esAsciiImprimible(datos.idMensaje) || datos.fecha.size() > 200 ||
      datos.idMensaje.size() > 400) {
    throw std::invalid_argument("componeMensaje: fecha o Message-ID no válidos");
  }
  std::string m;
  auto cabecera = [&m](std::string_view nombre, std::string_view valor) {
    m += nombre;
    m += ": ";
    m += valor;
    m += kCrLf;
  };
  cabecera("Date", datos.fecha);
  cabecera("Message-ID", datos.idMensaje);
  cabecera("From", datos.remitente);

  // One address per line after the first, so no line grows with the list.
  std::string para;
  for (std::size_t i = 0; i < datos.destinatarios.size(); ++i) {
    if (i > 0) para += ",\r\n ";
    para += datos.destinatarios[i];
  }
  cabecera("To", para);
  cabecera("Subject", codificaCabecera(datos.asunto, std::string_view("Subject: ").size()));
  cabecera("MIME-Version", "1.0");
  // The text part is the same whether it stands alone or comes first.
  auto parteTexto = [&] {
    cabecera("Content-Type", "text/plain; charset=UTF-8");
    cabecera("Content-Transfer-Encoding", "quoted-printable");
    m += kCrLf;
    m += codificaQP(datos.cuerpo);
    if (!m.ends_with(kCrLf)) m += kCrLf;
  };
  if (datos.adjuntos.empty()) {
    parteTexto();
    return m;
  }
  for (const Adjunto& a : datos.adjuntos) {
    if (!esNombreAdjunto(a.nombre) || !esTipo(a.tipo)) {
      throw std::invalid_argument("componeMensaje: adjunto no válido");
    }
  }
  const std::string frontera = std::string("--") + kFrontera;
  cabecera("Content-Type", std::string("multipart/mixed; boundary=\"") + kFrontera + "\"");
  m += kCrLf;
  m += "This is a multipart message in MIME format.\r\n";
  // The CR LF before a delimiter belongs to the delimiter, so each part is
  // followed by one more: the text part keeps its own final line break.
  m += frontera + "\r\n";
  parteTexto();
  for (const Adjunto& a : datos.adjuntos) {
    m += "\r\n" + frontera + "\r\n";
    cabecera("Content-Type", a.tipo + ";\r\n name=\"" + a.nombre + "\"");
    cabecera("Content-Disposition", "attachment;\r\n filename=\"" + a.nombre + "\"");
    cabecera("Content-Transfer-Encoding", "base64");
    m += kCrLf;
    m += base64EnLineas(a.datos);
  }
  m += "\r\n" + frontera + "--\r\n";
  return m;
}

}  // namespace telvio
