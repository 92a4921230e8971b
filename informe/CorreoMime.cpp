#include "CorreoMime.h"

#include <array>
#include <cctype>

#include "Texto.h"

namespace telvio {

namespace {

constexpr int kProfundidadMaxima = 8;  // nested multiparts read at most this deep

char minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string enMinusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = minuscula(c);
  return r;
}

bool igualSinCaso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (minuscula(a[i]) != minuscula(b[i])) return false;
  return true;
}

std::string_view recortaBlancos(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Every line end as CR LF.
std::string conCrLf(std::string_view s) {
  std::string r;
  r.reserve(s.size() + s.size() / 32);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) r += '\r';
    r += s[i];
  }
  return r;
}

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = minuscula(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "type/subtype; a=b; c=\"d\"" split into the lower-case type and its parameters.
struct ValorConParametros {
  std::string valor;
  std::vector<std::pair<std::string, std::string>> parametros;  // names in lower case
  std::string parametro(std::string_view nombre) const {
    for (const auto& [n, v] : parametros)
      if (n == nombre) return v;
    return {};
  }
};

ValorConParametros leeParametros(std::string_view s) {
  ValorConParametros r;
  std::size_t i = s.find(';');
  r.valor = enMinusculas(recortaBlancos(s.substr(0, i)));
  while (i != std::string_view::npos && i < s.size()) {
    ++i;  // past ';'
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t igual = s.find('=', i);
    if (igual == std::string_view::npos) break;
    std::string nombre = enMinusculas(recortaBlancos(s.substr(i, igual - i)));
    i = igual + 1;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::string valor;
    if (i < s.size() && s[i] == '"') {
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        valor += s[i];
      }
      i = s.find(';', i);
    } else {
      const std::size_t fin = s.find(';', i);
      valor = std::string(recortaBlancos(s.substr(i, fin == std::string_view::npos ? s.npos : fin - i)));
      i = fin;
    }
    r.parametros.emplace_back(std::move(nombre), std::move(valor));
  }
  return r;
}

std::string aUtf8(std::string_view bytes, std::string_view charset) {
  const std::string c = enMinusculas(charset);
  if (c == "iso-8859-1" || c == "windows-1252" || c == "latin1" || c == "iso-8859-15" ||
      c == "cp1252") {
    return cp1252AUtf8(bytes);
  }
  return std::string(bytes);
}

std::string decodificaTransferencia(std::string_view datos, std::string_view codificacion) {
  const std::string c = enMinusculas(recortaBlancos(codificacion));
  if (c == "base64") return decodificaBase64(datos);
  if (c == "quoted-printable") return decodificaQuotedPrintable(datos);
  return std::string(datos);
}

bool leeEntidad(std::string_view entidad, int profundidad, std::vector<ParteMime>& partes,
                std::string& error) {
  std::size_t finCab = entidad.find("\r\n\r\n");
  std::string_view cabeceras, cuerpo;
  if (entidad.starts_with("\r\n")) {
    cuerpo = entidad.substr(2);
  } else if (finCab == std::string_view::npos) {
    cabeceras = entidad;
  } else {
    cabeceras = entidad.substr(0, finCab + 2);
    cuerpo = entidad.substr(finCab + 4);
  }
  const std::string tipoCrudo = valorCabeceraMime(cabeceras, "Content-Type");
  const ValorConParametros tipo = leeParametros(tipoCrudo.empty() ? "text/plain" : tipoCrudo);
  if (tipo.valor.starts_with("multipart/")) {
    if (profundidad >= kProfundidadMaxima) {
      error = "las partes del correo están anidadas demasiado hondo";
      return false;
    }
    const std::string frontera = tipo.parametro("boundary");
    // A boundary is 1 to 70 characters and never breaks a line (RFC 2046).
    if (frontera.empty() || frontera.size() > 70 || frontera.find_first_of("\r\n") != std::string::npos) {
      error = "el correo es de varias partes pero no dice bien dónde empieza cada una";
      return false;
    }
    const std::string delimitador = "--" + frontera;
    const std::string trasSalto = "\r\n" + delimitador;
    // Delimiter lines begin a line; the CR LF before one belongs to it.
    std::string_view texto = cuerpo;
    std::size_t pos = texto.starts_with(delimitador) ? 0 : texto.find(trasSalto);
    if (pos == std::string_view::npos) {
      error = "no se encuentra ninguna de las partes del correo";
      return false;
    }
    if (pos != 0 || !texto.starts_with(delimitador)) pos += 2;
    while (true) {
      std::size_t finLinea = texto.find("\r\n", pos);
      const std::string_view linea =
          texto.substr(pos, finLinea == std::string_view::npos ? texto.npos : finLinea - pos);
      const std::string_view tras = linea.size() > delimitador.size() ? linea.substr(delimitador.size()) : "";
      if (tras.starts_with("--") || finLinea == std::string_view::npos)
        return true;
      const std::size_t inicio = finLinea + 2;
      std::size_t siguiente = texto.find(trasSalto, inicio - 2);
      if (siguiente == std::string_view::npos) {
        // A cut-off message: what is there is read.
        return leeEntidad(texto.substr(inicio), profundidad + 1, partes, error);
      }
      const std::string_view parte =
          siguiente + 2 <= inicio ? std::string_view() : texto.substr(inicio, siguiente - inicio);
      if (!leeEntidad(parte, profundidad + 1, partes, error)) return false;
      pos = siguiente + 2;
    }
  }
  ParteMime p;
  p.tipo = tipo.valor.empty() ? "text/plain" : tipo.valor;
  p.charset = enMinusculas(tipo.parametro("charset"));
  const ValorConParametros disposicion =
      leeParametros(valorCabeceraMime(cabeceras, "Content-Disposition"));
  p.nombre = disposicion.parametro("filename");
  if (p.nombre.empty()) p.nombre = tipo.parametro("name");
  p.nombre = decodificaPalabras(p.nombre);
  p.datos = decodificaTransferencia(cuerpo, valorCabeceraMime(cabeceras, "Content-Transfer-Encoding"));
  partes.push_back(std::move(p));
  return true;
}

}  // namespace

std::string valorCabeceraMime(std::string_view cabeceras, std::string_view nombre) {
  std::size_t i = 0;
  while (i < cabeceras.size()) {
    std::size_t fin = cabeceras.find("\r\n", i);
    if (fin == std::string_view::npos) fin = cabeceras.size();
    const std::string_view linea = cabeceras.substr(i, fin - i);
    const std::size_t dosPuntos = linea.find(':');
    if (dosPuntos != std::string_view::npos && linea[0] != ' ' && linea[0] != '\t' &&
        igualSinCaso(recortaBlancos(linea.substr(0, dosPuntos)), nombre)) {
      std::string valor(recortaBlancos(linea.substr(dosPuntos + 1)));
      // Continuation lines start with a blank; unfolding takes away only the CR LF.
      while (fin + 2 < cabeceras.size() && (cabeceras[fin + 2] == ' ' || cabeceras[fin + 2] == '\t')) {
        const std::size_t inicio = fin + 2;
        fin = cabeceras.find("\r\n", inicio);
        if (fin == std::string_view::npos) fin = cabeceras.size();
        valor += cabeceras.substr(inicio, fin - inicio);
      }
      return std::string(recortaBlancos(valor));
    }
    i = fin + 2;
  }
  return {};
}

std::string decodificaBase64(std::string_view texto) {
  // 0..63 for the alphabet, 64 for '=', 65 for anything to skip.
  static const auto kValores = [] {
    std::array<unsigned char, 256> t{};
    t.fill(65);
    const std::string_view alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alfabeto.size(); ++i) t[static_cast<unsigned char>(alfabeto[i])] = static_cast<unsigned char>(i);
    t['='] = 64;
    return t;
  }();
  std::string r;
  r.resize(texto.size() / 4 * 3 + 3);
  std::size_t n = 0;
  unsigned acumulado = 0;
  int bits = 0;
  for (char c : texto) {
    const unsigned v = kValores[static_cast<unsigned char>(c)];
    if (v == 64) break;
    if (v == 65) continue;
    acumulado = (acumulado << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r[n++] = static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  r.resize(n);
  return r;
}

std::string decodificaQuotedPrintable(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c != '=') {
      r += c;
      continue;
    }
    if (texto.substr(i + 1, 2) == "\r\n") {  // soft line break
      i += 2;
      continue;
    }
    if (i + 2 < texto.size()) {
      const int a = valorHex(texto[i + 1]), b = valorHex(texto[i + 2]);
      if (a >= 0 && b >= 0) {
        r += static_cast<char>(a * 16 + b);
        i += 2;
        continue;
      }
    }
    r += c;  // a stray '=' stays as it is
  }
  return r;
}

std::string decodificaPalabras(std::string_view valor) {
  std::string r;
  std::size_t i = 0;
  bool anteriorCodificada = false;
  std::string blancos;  // blanks since the last word; dropped between two encoded ones
  while (i < valor.size()) {
    if (valor.substr(i, 2) == "=?") {
      const std::size_t q1 = valor.find('?', i + 2);
      const std::size_t q2 = q1 == std::string_view::npos ? q1 : valor.find('?', q1 + 1);
      const std::size_t fin = q2 == std::string_view::npos ? q2 : valor.find("?=", q2 + 1);
      if (fin != std::string_view::npos && q2 == q1 + 2) {
        const std::string_view charset = valor.substr(i + 2, q1 - i - 2);
        const char enc = minuscula(valor[q1 + 1]);
        const std::string_view datos = valor.substr(q2 + 1, fin - q2 - 1);
        std::string bytes;
        bool valida = true;
        if (enc == 'b') {
          bytes = decodificaBase64(datos);
        } else if (enc == 'q') {
          std::string q(datos);
          for (char& c : q)
            if (c == '_') c = ' ';
          bytes = decodificaQuotedPrintable(q);
        } else {
          valida = false;
        }
        if (valida) {
          if (!anteriorCodificada) r += blancos;
          blancos.clear();
          r += aUtf8(bytes, charset.substr(0, charset.find('*')));
          anteriorCodificada = true;
          i = fin + 2;
          continue;
        }
      }
    }
    const char c = valor[i++];
    if (c == ' ' || c == '\t') {
      blancos += c;
      continue;
    }
    r += blancos;
    blancos.clear();
    r += c;
    anteriorCodificada = false;
  }
  return r + blancos;
}

bool leeFechaCorreo(std::string_view fecha, long long& segundos, int* desfaseMinutos) {
  static constexpr std::array<std::string_view, 12> kMeses{"jan", "feb", "mar", "apr", "may", "jun",
                                                           "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string_view s = recortaBlancos(fecha);
  if (const std::size_t coma = s.find(','); coma != std::string_view::npos) s = s.substr(coma + 1);
  auto numero = [&s](int& n, int maxDigitos) {
    s = recortaBlancos(s);
    int digitos = 0;
    n = 0;
    while (!s.empty() && s[0] >= '0' && s[0] <= '9' && digitos < maxDigitos) {
      n = n * 10 + (s[0] - '0');
      s.remove_prefix(1);
      ++digitos;
    }
    return digitos > 0;
  };
  int dia, anio, hora, minuto, segundo = 0;
  if (!numero(dia, 2)) return false;
  s = recortaBlancos(s);
  if (s.size() < 3) return false;
  int mes = -1;
  for (int m = 0; m < 12; ++m)
    if (igualSinCaso(s.substr(0, 3), kMeses[m])) mes = m + 1;
  if (mes < 0) return false;
  s.remove_prefix(3);
  if (!numero(anio, 4)) return false;
  if (anio < 100) anio += anio < 50 ? 2000 : 1900;
  if (!numero(hora, 2) || !s.starts_with(':')) return false;
  s.remove_prefix(1);
  if (!numero(minuto, 2)) return false;
  if (s.starts_with(':')) {
    s.remove_prefix(1);
    if (!numero(segundo, 2)) return false;
  }
  s = recortaBlancos(s);
  int desfase = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-') && s.size() >= 5) {
    const int signo = s[0] == '-' ? -1 : 1;
    int hhmm = 0;
    for (int k = 1; k <= 4; ++k) {
      if (s[k] < '0' || s[k] > '9') return false;
      hhmm = hhmm * 10 + (s[k] - '0');
    }
    desfase = signo * ((hhmm / 100) * 60 + hhmm % 100);
  }
  if (dia < 1 || dia > 31 || hora > 23 || minuto > 59 || segundo > 60) return false;
  // Days from the civil date (H. Hinnant's algorithm).
  const int y = anio - (mes <= 2);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long dias = static_cast<long long>(era) * 146097 + doe - 719468;
  segundos = dias * 86400 + hora * 3600 + minuto * 60 + segundo - desfase * 60LL;
  if (desfaseMinutos) *desfaseMinutos = desfase;
  return true;
}

bool leeCorreoMime(std::string_view crudo, CorreoMime& correo, std::string& error) {
  correo = {};
  // Most stores keep CR LF already; only the others pay for a copy.
  std::string convertido;
  bool soloCrLf = true;
  for (std::size_t i = crudo.find('\n'); i != std::string_view::npos; i = crudo.find('\n', i + 1)) {
    if (i == 0 || crudo[i - 1] != '\r') {
      soloCrLf = false;
      break;
    }
  }
  if (!soloCrLf) convertido = conCrLf(crudo);
  const std::string_view texto = soloCrLf ? crudo : std::string_view(convertido);
  const std::size_t finCab = texto.find("\r\n\r\n");
  if (finCab == std::string_view::npos || finCab == 0) {
    error = "no tiene cabeceras de correo";
    return false;
  }
  const std::string_view cabeceras = texto.substr(0, finCab + 2);
  if (cabeceras.find(':') == std::string_view::npos) {
    error = "no tiene cabeceras de correo";
    return false;
  }
  correo.asunto = decodificaPalabras(valorCabeceraMime(cabeceras, "Subject"));
  correo.fecha = valorCabeceraMime(cabeceras, "Date");
  correo.idMensaje = recortaBlancos(valorCabeceraMime(cabeceras, "Message-ID"));
  return leeEntidad(texto, 0, correo.partes, error);
}

}  // namespace telvio
