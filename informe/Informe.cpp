#include "Informe.h"

#include <algorithm>
#include <cstdio>

#include "CorreoMime.h"
#include "ResultadosCsv.h"

namespace telvio {

namespace {

constexpr std::string_view kMarcaAciertos = " = Aciertos: ";
constexpr std::string_view kMarcaFallos = "% Fallos:";
constexpr const char* kSinCategoria = "—";
constexpr const char* kNingunaCategoria = "ninguna";

const std::string& nombreCategoria(int k) {
  static const auto kNombres = [] {
    std::array<std::string, kNumCategorias + 1> n;
    for (int c = 1; c <= kNumCategorias; ++c) n[c] = cp1252AUtf8(kNombresCategoria[c - 1]);
    return n;
  }();
  return kNombres[k];
}

int categoriaDe(std::string_view nombre) {
  for (int k = 1; k <= kNumCategorias; ++k)
    if (nombre == nombreCategoria(k)) return k;
  return 0;
}

bool leeEntero(std::string_view& s, int& n) {
  std::size_t i = 0;
  n = 0;
  while (i < s.size() && i < 4 && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  if (i == 0) return false;
  s.remove_prefix(i);
  return true;
}

// Days since 1970 to the civil date (H. Hinnant's algorithm).
void fechaCivil(long long dias, int& anio, int& mes, int& dia) {
  dias += 719468;
  const long long era = (dias >= 0 ? dias : dias - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(dias - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  anio = static_cast<int>(yoe + era * 400 + (mes <= 2));
}

std::string textoFecha(int anio, int mes, int dia, int hora, int minuto) {
  char t[32];
  std::snprintf(t, sizeof t, "%02d/%02d/%04d %02d:%02d", dia, mes, anio, hora, minuto);
  return t;
}

// "2026-12-15 10:31:05" as the attachment writes it.
bool fechaDelAdjunto(std::string_view s, std::string& texto) {
  int a, m, d, h, mi;
  if (s.size() < 16 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':') return false;
  std::string_view p = s;
  if (!leeEntero(p, a) || !p.starts_with('-')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, m) || !p.starts_with('-')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, d) || !p.starts_with(' ')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, h) || !p.starts_with(':')) return false;
  p.remove_prefix(1);
  if (!leeEntero(p, mi)) return false;
  texto = textoFecha(a, m, d, h, mi);
  return true;
}

// "Ana Pérez, 6º B  palabras1.txt = Aciertos: 38% Fallos:62%"
bool leeLineaResultados(std::string_view linea, Envio& e) {
  while (!linea.empty() && (linea.back() == ' ' || linea.back() == '\r' || linea.back() == '\n'))
    linea.remove_suffix(1);
  const std::size_t marca = linea.rfind(kMarcaAciertos);
  if (marca == std::string_view::npos) return false;
  std::string_view cifras = linea.substr(marca + kMarcaAciertos.size());
  if (!leeEntero(cifras, e.pa) || !cifras.starts_with(kMarcaFallos)) return false;
  cifras.remove_prefix(kMarcaFallos.size());
  if (!leeEntero(cifras, e.pf) || cifras != "%") return false;
  if (e.pa > 100 || e.pf > 100) return false;
  const std::string_view izquierda = linea.substr(0, marca);
  const std::size_t coma = izquierda.find(", ");
  if (coma == std::string_view::npos) return false;
  e.alumno = izquierda.substr(0, coma);
  const std::string_view resto = izquierda.substr(coma + 2);
  const std::size_t blancos = resto.find("  ");
  if (blancos == std::string_view::npos) return false;
  e.grupo = resto.substr(0, blancos);
  e.fichero = resto.substr(blancos + 2);
  return !e.alumno.empty();
}

bool leeAdjunto(std::string_view csv, Envio& e, std::string& error) {
  std::vector<std::vector<std::string>> filas;
  if (!leeCsv(csv, filas)) {
    error = "tiene comillas sin cerrar o mal puestas";
    return false;
  }
  if (filas.empty() || !std::equal(filas[0].begin(), filas[0].end(), kColumnasCsv.begin(), kColumnasCsv.end())) {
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
    r.categoria = categoriaDe(f[5]);
    if (r.categoria == 0) {
      error = fila + " tiene una categoría desconocida (" + f[5] + ")";
      return false;
    }
    if (f[8] != kAciertoSi && f[8] != kAciertoNo) {
      error = fila + " no dice «sí» ni «no» en la columna Acierto";
      return false;
    }
    if (e.filas.empty()) {
      e.alumno = std::move(f[0]);
      e.grupo = std::move(f[1]);
      e.fichero = std::move(f[2]);
      std::string fecha;
      if (fechaDelAdjunto(f[3], fecha)) e.fecha = fecha;
    }
    r.palabra = std::move(f[4]);
    r.esperada = std::move(f[6]);
    r.respuesta = std::move(f[7]);
    r.acierto = f[8] == kAciertoSi;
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

// A sort key that puts "Álvaro" beside "Alvaro", not after "Zoe".
std::string claveNombre(std::string_view utf8) {
  std::string c = utf8ACp1252(utf8);
  for (char& ch : c) ch = quitaAcento(ch);
  return mayusculas(c);
}

std::string escapaHtml(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += c;
    }
  }
  return r;
}

// Compares hit rates a/ta and b/tb exactly.
bool menorTasa(int a, int ta, int b, int tb) {
  return static_cast<long long>(a) * tb < static_cast<long long>(b) * ta;
}

std::string colorTasa(int porcentaje) {
  if (porcentaje >= 75) return "#2e7d32";
  if (porcentaje >= 50) return "#f9a825";
  return "#c62828";
}

// Horizontal bars, one per rate, with the name on the left and the figure on the right.
std::string barras(const std::vector<InformeFichero::Tasa>& tasas, const std::string& titulo) {
  constexpr int kAnchoNombre = 170, kAnchoBarra = 360, kAltoFila = 26, kMargen = 8;
  const int alto = static_cast<int>(tasas.size()) * kAltoFila + 2 * kMargen;
  const int ancho = kAnchoNombre + kAnchoBarra + 110;
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
                  std::to_string(ancho) + "\" height=\"" + std::to_string(alto) + "\" viewBox=\"0 0 " +
                  std::to_string(ancho) + " " + std::to_string(alto) + "\" aria-label=\"" +
                  escapaHtml(titulo) + "\"><title>" + escapaHtml(titulo) + "</title>";
  for (std::size_t i = 0; i < tasas.size(); ++i) {
    const auto& t = tasas[i];
    const int y = kMargen + static_cast<int>(i) * kAltoFila;
    const int largo = kAnchoBarra * t.porcentaje / 100;
    s += "<text x=\"" + std::to_string(kAnchoNombre - 8) + "\" y=\"" + std::to_string(y + 17) +
         "\" text-anchor=\"end\">" + escapaHtml(t.nombre) + "</text>";
    s += "<rect x=\"" + std::to_string(kAnchoNombre) + "\" y=\"" + std::to_string(y + 4) +
         "\" width=\"" + std::to_string(kAnchoBarra) + "\" height=\"18\" fill=\"#eceff1\"/>";
    s += "<rect x=\"" + std::to_string(kAnchoNombre) + "\" y=\"" + std::to_string(y + 4) +
         "\" width=\"" + std::to_string(largo) + "\" height=\"18\" fill=\"" + colorTasa(t.porcentaje) + "\"/>";
    s += "<text x=\"" + std::to_string(kAnchoNombre + kAnchoBarra + 8) + "\" y=\"" +
         std::to_string(y + 17) + "\">" + std::to_string(t.porcentaje) + " % (" +
         std::to_string(t.aciertos) + " de " + std::to_string(t.total) + ")</text>";
  }
  return s + "</svg>";
}

constexpr const char* kEstilo =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:2em auto;max-width:60em;color:#263238;"
    "padding:0 1em}h1{color:#1565c0;margin-bottom:.2em}h2{color:#1565c0;border-bottom:2px solid "
    "#bbdefb;padding-bottom:.2em;margin-top:1.8em}.sub{color:#546e7a;margin-top:0}table{border-"
    "collapse:collapse;width:100%}th,td{padding:.35em .6em;border-bottom:1px solid #cfd8dc;text-"
    "align:left}th{background:#e3f2fd}td.n{text-align:right}svg text{font-family:'DejaVu Sans',"
    "Arial,sans-serif;font-size:13px;fill:#263238}.nota{color:#546e7a;font-size:.9em}";

std::string cabeceraPagina(const std::string& titulo) {
  return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         escapaHtml(titulo) + "</title>\n<style>" + kEstilo + "</style>\n</head>\n<body>\n";
}

std::string nombreVisible(const std::string& fichero) {
  return fichero.empty() ? "(sin fichero de palabras)" : fichero;
}

}  // namespace

CorreoInterpretado interpretaCorreo(std::string_view crudo) {
  CorreoInterpretado c;
  CorreoMime m;
  std::string error;
  const bool leido = leeCorreoMime(crudo, m, error);
  c.asunto = m.asunto;
  if (!leido) {
    c.tipo = TipoCorreo::Defectuoso;
    c.error = "el correo " + error;
    return c;
  }
  if (!m.asunto.starts_with(kPrefijoAsunto)) return c;

  c.tipo = TipoCorreo::Defectuoso;
  Envio& e = c.envio;
  int desfase = 0;
  if (leeFechaCorreo(m.fecha, e.momento, &desfase)) {
    const long long local = e.momento + desfase * 60LL;
    const long long dias = (local >= 0 ? local : local - 86399) / 86400;
    const long long segundosDia = local - dias * 86400;
    int anio, mes, dia;
    fechaCivil(dias, anio, mes, dia);
    e.fecha = textoFecha(anio, mes, dia, static_cast<int>(segundosDia / 3600),
                         static_cast<int>(segundosDia / 60 % 60));
  }
  const ParteMime* texto = nullptr;
  const ParteMime* adjunto = nullptr;
  for (const ParteMime& p : m.partes) {
    if (!texto && p.tipo == "text/plain" && p.nombre.empty()) texto = &p;
    if (!adjunto && (p.tipo == "text/csv" || p.nombre.ends_with(".csv"))) adjunto = &p;
  }
  if (!texto) {
    c.error = "no tiene la línea de resultados";
    return c;
  }
  std::string copia;
  const std::string_view cuerpo = enUtf8(*texto, copia);
  if (!leeLineaResultados(cuerpo.substr(0, cuerpo.find('\n')), e)) {
    c.error = "la línea de resultados no tiene la forma «nombre, grupo  fichero = Aciertos: N% Fallos:N%»";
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

void Informe::anade(std::string_view crudo) { anade(interpretaCorreo(crudo)); }

void Informe::anade(CorreoInterpretado c) {
  ++leidos_;
  switch (c.tipo) {
    case TipoCorreo::Otro:
      ++otros_;
      return;
    case TipoCorreo::Defectuoso:
      defectuosos_.push_back({std::move(c.asunto), std::move(c.error)});
      return;
    case TipoCorreo::Resultados:
      break;
  }
  ++resultados_;
  Entrada& entrada = porFichero_[c.envio.fichero][{c.envio.alumno, c.envio.grupo}];
  ++entrada.envios;
  // The latest counts; of two with the same moment, the one read last.
  if (entrada.envios == 1 || c.envio.momento >= entrada.ultimo.momento) entrada.ultimo = std::move(c.envio);
}

std::vector<std::string> Informe::ficheros() const {
  std::vector<std::string> r;
  for (const auto& [f, _] : porFichero_) r.push_back(f);
  return r;
}

InformeFichero Informe::calcula(const std::string& fichero) const {
  InformeFichero r;
  r.fichero = fichero;
  const auto it = porFichero_.find(fichero);
  if (it == porFichero_.end()) return r;

  std::array<int, kNumCategorias + 1> aciertosCat{}, totalCat{};
  struct Palabra {
    int aciertos = 0, total = 0;
    std::size_t orden = 0;
  };
  std::map<std::string, Palabra> palabras;
  for (const auto& [clave, entrada] : it->second) {
    const Envio& e = entrada.ultimo;
    InformeFichero::Alumno a{e.alumno, e.grupo, e.fecha, e.pa, e.pf, entrada.envios, kSinCategoria, -1};
    if (!e.conDetalle) ++r.sinDetalle;
    std::array<int, kNumCategorias + 1> propios{}, totalPropio{};
    for (const FilaRespuesta& f : e.filas) {
      totalCat[f.categoria]++;
      totalPropio[f.categoria]++;
      Palabra& p = palabras[f.palabra];
      if (p.total == 0 && p.aciertos == 0) p.orden = palabras.size();
      p.total++;
      if (f.acierto) {
        aciertosCat[f.categoria]++;
        propios[f.categoria]++;
        p.aciertos++;
      }
    }
    int debil = 0;
    for (int k = 1; k <= kNumCategorias; ++k) {
      if (totalPropio[k] == 0) continue;
      if (debil == 0 || menorTasa(propios[k], totalPropio[k], propios[debil], totalPropio[debil])) debil = k;
    }
    if (debil != 0) {
      a.pctCategoriaDebil = porcentaje(propios[debil], totalPropio[debil]);
      a.categoriaDebil = propios[debil] == totalPropio[debil] ? kNingunaCategoria : nombreCategoria(debil);
    }
    r.alumnos.push_back(std::move(a));
  }
  std::stable_sort(r.alumnos.begin(), r.alumnos.end(), [](const auto& x, const auto& y) {
    const std::string cx = claveNombre(x.alumno), cy = claveNombre(y.alumno);
    if (cx != cy) return cx < cy;
    return claveNombre(x.grupo) < claveNombre(y.grupo);
  });
  for (int k = 1; k <= kNumCategorias; ++k) {
    if (totalCat[k] == 0) continue;
    r.categorias.push_back({nombreCategoria(k), aciertosCat[k], totalCat[k], porcentaje(aciertosCat[k], totalCat[k])});
  }
  std::vector<std::pair<std::string, Palabra>> lista(palabras.begin(), palabras.end());
  std::stable_sort(lista.begin(), lista.end(), [](const auto& x, const auto& y) {
    if (menorTasa(x.second.aciertos, x.second.total, y.second.aciertos, y.second.total)) return true;
    if (menorTasa(y.second.aciertos, y.second.total, x.second.aciertos, x.second.total)) return false;
    return x.second.orden < y.second.orden;
  });
  for (const auto& [nombre, p] : lista)
    r.palabras.push_back({nombre, p.aciertos, p.total, porcentaje(p.aciertos, p.total)});
  return r;
}

std::string paginaInforme(const InformeFichero& f) {
  const std::string nombre = nombreVisible(f.fichero);
  std::string s = cabeceraPagina("Informe de la clase: " + nombre);
  s += "<h1>Informe de la clase</h1>\n<p class=\"sub\">Fichero de palabras: <b>" + escapaHtml(nombre) +
       "</b> · " + std::to_string(f.alumnos.size()) +
       (f.alumnos.size() == 1 ? " alumno" : " alumnos") + "</p>\n";

  s += "<h2>Resultados de cada alumno</h2>\n<table>\n<tr><th>Alumno</th><th>Grupo</th>"
       "<th>Aciertos</th><th>Fallos</th><th>Fecha</th><th>Envíos</th></tr>\n";
  for (const auto& a : f.alumnos) {
    s += "<tr><td>" + escapaHtml(a.alumno) + "</td><td>" + escapaHtml(a.grupo) + "</td><td class=\"n\">" +
         std::to_string(a.pa) + " %</td><td class=\"n\">" + std::to_string(a.pf) + " %</td><td>" +
         escapaHtml(a.fecha) + "</td><td class=\"n\">" + std::to_string(a.envios) + "</td></tr>\n";
  }
  s += "</table>\n";

  const std::string sinRespuestas =
      "<p class=\"nota\">Ningún correo de este fichero trae las respuestas de cada palabra "
      "(los enviaron versiones anteriores de Telvio o un centro con <code>Detalle=no</code>).</p>\n";
  s += "<h2>Aciertos de la clase por categoría</h2>\n";
  s += f.categorias.empty() ? sinRespuestas : barras(f.categorias, "Aciertos de la clase por categoría") + "\n";
  s += "<h2>Palabras, de la más difícil a la más fácil</h2>\n";
  s += f.palabras.empty() ? sinRespuestas : barras(f.palabras, "Aciertos de la clase en cada palabra") + "\n";

  s += "<h2>Categoría más débil de cada alumno</h2>\n<table>\n<tr><th>Alumno</th><th>Grupo</th>"
       "<th>Categoría</th><th>Aciertos en ella</th></tr>\n";
  for (const auto& a : f.alumnos) {
    s += "<tr><td>" + escapaHtml(a.alumno) + "</td><td>" + escapaHtml(a.grupo) + "</td><td>" +
         escapaHtml(a.categoriaDebil) + "</td><td class=\"n\">" +
         (a.pctCategoriaDebil < 0 ? std::string(kSinCategoria) : std::to_string(a.pctCategoriaDebil) + " %") +
         "</td></tr>\n";
  }
  s += "</table>\n<p class=\"nota\">De cada alumno cuenta su último correo. Los porcentajes se "
       "calculan con las respuestas adjuntas al correo y se redondean al número entero más "
       "cercano; si quedan justo en medio, al número par (12,5 % se queda en 12 % y 13,5 % sube a 14 %)";
  if (f.sinDetalle > 0) {
    s += "; " + std::to_string(f.sinDetalle) +
         (f.sinDetalle == 1 ? " correo no trae" : " correos no traen") +
         " las respuestas y cuenta con los porcentajes de su línea de resultados";
  }
  s += ".</p>\n</body>\n</html>\n";
  return s;
}

std::string tablaInforme(const InformeFichero& f) {
  std::string s(kBom);
  const std::string_view titulos[] = {"Alumno", "Grupo", "Aciertos %", "Fallos %", "Fecha", "Envíos",
                                      "Categoría más débil"};
  for (std::size_t i = 0; i < std::size(titulos); ++i) s += (i ? ";" : "") + campoCsv(titulos[i]);
  s += "\r\n";
  for (const auto& a : f.alumnos) {
    s += campoCsv(a.alumno) + ";" + campoCsv(a.grupo) + ";" + std::to_string(a.pa) + ";" +
         std::to_string(a.pf) + ";" + campoCsv(a.fecha) + ";" + std::to_string(a.envios) + ";" +
         campoCsv(a.categoriaDebil) + "\r\n";
  }
  return s;
}

std::string resumenLectura(const Informe& informe) {
  const int leidos = informe.leidos(), otros = informe.otros();
  const std::size_t defectuosos = informe.defectuosos().size();
  return std::to_string(leidos) + (leidos == 1 ? " correo leído: " : " correos leídos: ") +
         std::to_string(informe.deResultados()) + " de resultados, " + std::to_string(otros) +
         (otros == 1 ? " de otro asunto (no se usa) y " : " de otros asuntos (no se usan) y ") +
         std::to_string(defectuosos) + (defectuosos == 1 ? " que no se pudo leer." : " que no se pudieron leer.");
}

std::string indiceInforme(const Informe& informe,
                          const std::vector<std::pair<std::string, std::string>>& enlaces) {
  std::string s = cabeceraPagina("Informe de la clase");
  s += "<h1>Informe de la clase</h1>\n<p class=\"sub\">" + escapaHtml(resumenLectura(informe)) + "</p>\n";
  s += "<h2>Ficheros de palabras</h2>\n";
  if (enlaces.empty()) s += "<p>No hay ningún correo de resultados.</p>\n";
  s += "<ul>\n";
  for (const auto& [fichero, ruta] : enlaces)
    s += "<li><a href=\"" + escapaHtml(ruta) + "\">" + escapaHtml(nombreVisible(fichero)) + "</a></li>\n";
  s += "</ul>\n";
  if (!informe.defectuosos().empty()) {
    s += "<h2>Correos que no se pudieron leer</h2>\n<table>\n<tr><th>Asunto</th><th>Motivo</th></tr>\n";
    for (const auto& d : informe.defectuosos())
      s += "<tr><td>" + escapaHtml(d.asunto) + "</td><td>" + escapaHtml(d.motivo) + "</td></tr>\n";
    s += "</table>\n";
  }
  return s + "</body>\n</html>\n";
}

std::string carpetaFichero(std::string_view fichero) {
  // The same safe form as the attachment's name, without its frame.
  const std::string n = nombreAdjunto(utf8ACp1252(fichero), "x");
  constexpr std::string_view kInicio = "resultados-", kFin = "-x.csv";
  return n.substr(kInicio.size(), n.size() - kInicio.size() - kFin.size());
}

}  // namespace telvio
