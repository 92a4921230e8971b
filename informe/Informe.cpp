#include "Informe.h"

#include <algorithm>
#include <tuple>

namespace telvio {

namespace {

constexpr const char* kSinCategoria = "—";
constexpr const char* kNingunaCategoria = "ninguna";

// Compares hit rates a/ta and b/tb exactly.
bool menorTasa(int a, int ta, int b, int tb) {
  return static_cast<long long>(a) * tb < static_cast<long long>(b) * ta;
}

}  // namespace

std::string cifraTasa(int porcentaje, int aciertos, int total) {
  return std::to_string(porcentaje) + " % (" + std::to_string(aciertos) + " de " + std::to_string(total) +
         ")";
}

std::string textoIntento(const InformeFichero::Intento& i) { return std::to_string(i.pa); }

std::string claveAlumno(std::string_view utf8) {
  std::string r;
  bool blanco = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const CaracterUtf8 u = leeUtf8(utf8.substr(i));
    // A byte that is no UTF-8 is taken as the Windows-1252 character it would be.
    const bool valido = u.estado == EstadoUtf8::Valido;
    const std::size_t largo = valido ? u.largo : 1;
    const char32_t cp = valido ? u.punto : cp1252AUnicode(static_cast<unsigned char>(utf8[i]));
    if (cp == ' ' || cp == '\t' || cp == 0xA0) {
      blanco = true;
      i += largo;
      continue;
    }
    if (blanco && !r.empty()) r += ' ';
    blanco = false;
    const int b = cp < 0x100 ? unicodeACp1252(cp) : -1;
    char ascii = 0;
    if (cp < 0x80) {
      ascii = static_cast<char>(cp);
    } else if (b >= 0) {
      const char sin = quitaAcento(static_cast<char>(b));
      if (static_cast<unsigned char>(sin) < 0x80) ascii = sin;
    }
    if (ascii) {
      r += (ascii >= 'a' && ascii <= 'z') ? static_cast<char>(ascii - 'a' + 'A') : ascii;
    } else {
      r.append(utf8.substr(i, largo));
    }
    i += largo;
  }
  return r;
}

std::string claveApellido(std::string_view utf8) {
  const std::string clave = claveAlumno(utf8);
  const std::size_t blanco = clave.find(' ');
  if (blanco == std::string::npos) return clave;
  return clave.substr(blanco + 1) + " " + clave.substr(0, blanco);
}

std::string textoNota(NotaElegida nota) {
  switch (nota) {
    case NotaElegida::Mejor:
      return "el mejor envío de cada alumno";
    case NotaElegida::Primera:
      return "el primer envío de cada alumno";
    case NotaElegida::Media:
      return "la media de los envíos de cada alumno";
    case NotaElegida::Ultima:
      break;
  }
  return "el último envío de cada alumno";
}

void Informe::anade(std::string_view crudo) { anade(interpretaCorreo(crudo)); }

void Informe::anade(CorreoInterpretado c) {
  ++leidos_;
  switch (c.tipo) {
    case TipoCorreo::Otro:
      ++otros_;
      return;
    case TipoCorreo::Defectuoso:
      defectuosos_.push_back({std::move(c.asunto), std::move(c.error), std::move(c.remitente),
                              std::move(c.fecha), std::move(c.origen)});
      return;
    case TipoCorreo::Resultados:
      break;
  }
  // The same mail read twice (two folders, an exported copy, a forward) counts once.
  if (!c.envio.idMensaje.empty() && !vistos_.insert(c.envio.idMensaje).second) {
    ++repetidos_;
    return;
  }
  ++resultados_;
  Entrada& entrada = porFichero_[c.envio.fichero][{claveAlumno(c.envio.alumno), claveAlumno(c.envio.grupo)}];
  entrada.envios.push_back(std::move(c.envio));
}

std::vector<std::string> Informe::ficheros() const {
  std::vector<std::string> r;
  for (const auto& [f, _] : porFichero_) r.push_back(f);
  return r;
}

namespace {

std::string sinBlancosDeMas(std::string_view s) {
  std::string r;
  for (char c : s) {
    const bool blanco = c == ' ' || c == '\t';
    if (blanco && (r.empty() || r.back() == ' ')) continue;
    r += blanco ? ' ' : c;
  }
  if (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// How carefully a form is written, to choose between spellings typed as
// often: one with capitals first ("1º ESO A" over "1º eso a"), then the one
// with more accents, then capitals and small letters over all in capitals
// ("Lucía Núñez" over "LUCÍA NÚÑEZ" and "lucia nuñez").
std::tuple<bool, int, bool> cuidadoEscritura(std::string_view utf8) {
  int acentos = 0;
  bool mayuscula = false, minuscula = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const CaracterUtf8 u = leeUtf8(utf8.substr(i));
    const bool valido = u.estado == EstadoUtf8::Valido;
    const char32_t cp = valido ? u.punto : cp1252AUnicode(static_cast<unsigned char>(utf8[i]));
    i += valido ? u.largo : 1;
    char letra = cp < 0x80 ? static_cast<char>(cp) : 0;
    if (cp >= 0x80 && cp < 0x100) {
      if (const int b = unicodeACp1252(cp); b >= 0) {
        letra = quitaAcento(static_cast<char>(b));
        if (letra != static_cast<char>(b)) ++acentos;  // an accent, a tilde, a diaeresis
      }
    }
    mayuscula |= letra >= 'A' && letra <= 'Z';
    minuscula |= letra >= 'a' && letra <= 'z';
  }
  return {mayuscula, acentos, mayuscula && minuscula};
}

// The form typed most often, oldest first in `formas`: of equal counts, the
// one written with more care, then the latest.
std::string formaMasEscrita(const std::vector<std::string>& formas) {
  std::map<std::string, int> veces;
  for (const std::string& f : formas) ++veces[sinBlancosDeMas(f)];
  std::string mejor;
  std::tuple<int, std::tuple<bool, int, bool>> valorMejor{-1, {}};
  for (const std::string& f : formas) {
    const std::string forma = sinBlancosDeMas(f);
    const std::tuple<int, std::tuple<bool, int, bool>> valor{veces[forma], cuidadoEscritura(forma)};
    if (valor >= valorMejor) {
      mejor = forma;
      valorMejor = valor;
    }
  }
  return mejor;
}

// The pupil's row from their sends, oldest first; the name and group are
// written in afterwards.
InformeFichero::Alumno alumnoDe(const std::vector<const Envio*>& envios, const OpcionesInforme& o,
                                const Envio*& contado) {
  const Envio& ultimo = *envios.back();
  InformeFichero::Alumno a;
  a.envios = static_cast<int>(envios.size());
  for (const Envio* e : envios) a.intentos.push_back({e->fecha, e->pa});
  contado = &ultimo;
  switch (o.nota) {
    case NotaElegida::Ultima:
      break;
    case NotaElegida::Primera:
      contado = envios.front();
      break;
    case NotaElegida::Mejor:
      // Of two equal bests, the later.
      for (const Envio* e : envios)
        if (e->pa >= contado->pa) contado = e;
      break;
    case NotaElegida::Media:
      break;
  }
  a.fecha = contado->fecha;
  a.pa = contado->pa;
  a.pf = contado->pf;
  if (o.nota == NotaElegida::Media) {
    long long sa = 0, sf = 0;
    for (const Envio* e : envios) {
      sa += e->pa;
      sf += e->pf;
    }
    const long long n = static_cast<long long>(envios.size()) * 100;
    a.pa = porcentaje(sa, n);
    a.pf = porcentaje(sf, n);
  }
  a.bajoUmbral = a.pa < o.umbral;
  return a;
}

// Of two categories' rates, whether the first is the weaker: the lower hit
// rate; of equal rates, the one with more answers (0 of 3 says more than 0 of 1).
bool masDebil(int a, int ta, int b, int tb) {
  if (menorTasa(a, ta, b, tb)) return true;
  if (menorTasa(b, tb, a, ta)) return false;
  return ta > tb;
}

std::vector<InformeFichero::Tasa> categoriasDebiles(const std::array<int, kNumCategorias + 1>& aciertos,
                                                    const std::array<int, kNumCategorias + 1>& total) {
  int debil = 0;
  for (int k = 1; k <= kNumCategorias; ++k) {
    if (total[k] == 0) continue;
    if (debil == 0 || masDebil(aciertos[k], total[k], aciertos[debil], total[debil])) debil = k;
  }
  std::vector<InformeFichero::Tasa> r;
  if (debil == 0 || aciertos[debil] == total[debil]) return r;
  for (int k = 1; k <= kNumCategorias; ++k) {
    if (total[k] == 0 || masDebil(aciertos[debil], total[debil], aciertos[k], total[k])) continue;
    r.push_back({categoriaCsv(k), aciertos[k], total[k], porcentaje(aciertos[k], total[k])});
  }
  return r;
}

// Mean and median of the chosen figures, rounded like every percentage.
void mediaYMediana(std::vector<int> v, int& media, int& mediana) {
  if (v.empty()) return;
  long long suma = 0;
  for (int x : v) suma += x;
  media = porcentaje(suma, static_cast<long long>(v.size()) * 100);
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  mediana = v.size() % 2 ? v[m] : porcentaje(static_cast<long long>(v[m - 1]) + v[m], 200);
}

// The answers of a set of pupils (the class, a group) added up as they come.
class Recuento {
 public:
  void suma(const Envio& e) {
    for (const FilaRespuesta& f : e.filas) {
      totalCat_[f.categoria]++;
      Palabra& p = palabras_[f.palabra];
      if (p.total == 0) p.orden = palabras_.size();
      p.total++;
      if (f.acierto) {
        aciertosCat_[f.categoria]++;
        p.aciertos++;
      }
      // An answer where the word has no solution counts for the pupil, but
      // there is nothing to re-teach in it.
      if (f.esperada.empty()) continue;
      Pregunta& q = preguntas_[{f.palabra, f.categoria}];
      if (q.total == 0) {
        q.orden = preguntas_.size();
        q.esperada = f.esperada;
      }
      q.total++;
      if (f.acierto) {
        q.aciertos++;
      } else {
        if (q.errores[f.respuesta]++ == 0) q.ordenErrores.push_back(f.respuesta);
      }
    }
  }

  InformeFichero::Cifras cifras() const {
    InformeFichero::Cifras r;
    for (int k = 1; k <= kNumCategorias; ++k) {
      if (totalCat_[k] == 0) continue;
      r.categorias.push_back(
          {categoriaCsv(k), aciertosCat_[k], totalCat_[k], porcentaje(aciertosCat_[k], totalCat_[k])});
    }
    std::vector<std::pair<std::string, Palabra>> lista(palabras_.begin(), palabras_.end());
    std::stable_sort(lista.begin(), lista.end(), [](const auto& x, const auto& y) {
      if (menorTasa(x.second.aciertos, x.second.total, y.second.aciertos, y.second.total)) return true;
      if (menorTasa(y.second.aciertos, y.second.total, x.second.aciertos, x.second.total)) return false;
      return x.second.orden < y.second.orden;
    });
    for (const auto& [nombre, p] : lista)
      r.palabras.push_back({nombre, p.aciertos, p.total, porcentaje(p.aciertos, p.total)});

    std::vector<std::pair<const std::pair<std::string, int>*, const Pregunta*>> qs;
    for (const auto& [clave, q] : preguntas_) qs.emplace_back(&clave, &q);
    std::stable_sort(qs.begin(), qs.end(), [](const auto& x, const auto& y) {
      const Pregunta& a = *x.second;
      const Pregunta& b = *y.second;
      if (menorTasa(a.aciertos, a.total, b.aciertos, b.total)) return true;
      if (menorTasa(b.aciertos, b.total, a.aciertos, a.total)) return false;
      // Equally hard: the one more pupils answered first, then word order.
      if (a.total != b.total) return a.total > b.total;
      return a.orden < b.orden;
    });
    for (std::size_t i = 0; i < qs.size(); ++i) {
      const Pregunta& q = *qs[i].second;
      InformeFichero::Pregunta p;
      p.palabra = qs[i].first->first;
      p.categoria = categoriaCsv(qs[i].first->second);
      p.esperada = q.esperada;
      p.aciertos = q.aciertos;
      p.total = q.total;
      p.porcentaje = porcentaje(q.aciertos, q.total);
      const auto& anterior = r.preguntas.empty() ? p : r.preguntas.back();
      const bool empate = !r.preguntas.empty() &&
                          !menorTasa(anterior.aciertos, anterior.total, p.aciertos, p.total) &&
                          !menorTasa(p.aciertos, p.total, anterior.aciertos, anterior.total);
      p.puesto = empate ? anterior.puesto : static_cast<int>(i) + 1;
      for (const std::string& respuesta : q.ordenErrores)
        p.errores.emplace_back(respuesta, q.errores.at(respuesta));
      std::stable_sort(p.errores.begin(), p.errores.end(),
                       [](const auto& x, const auto& y) { return x.second > y.second; });
      r.preguntas.push_back(std::move(p));
    }
    return r;
  }

 private:
  struct Palabra {
    int aciertos = 0, total = 0;
    std::size_t orden = 0;
  };
  struct Pregunta {
    std::string esperada;
    int aciertos = 0, total = 0;
    std::size_t orden = 0;
    std::map<std::string, int> errores;
    std::vector<std::string> ordenErrores;  // first seen first
  };
  std::array<int, kNumCategorias + 1> aciertosCat_{}, totalCat_{};
  std::map<std::string, Palabra> palabras_;
  std::map<std::pair<std::string, int>, Pregunta> preguntas_;
};

// One word file's report, gathered pupil by pupil and then put in order.
class Calculo {
 public:
  Calculo(const std::string& fichero, const OpcionesInforme& opciones) {
    r_.fichero = fichero;
    r_.opciones = opciones;
  }

  // A pupil of the group whose claveAlumno is `grupo`, with every send read.
  void anadeAlumno(const std::string& grupo, const std::vector<Envio>& todos) {
    const std::vector<const Envio*> envios = enOrden(todos);
    const Envio* contado = nullptr;
    InformeFichero::Alumno a = alumnoDe(envios, r_.opciones, contado);
    std::vector<std::string> nombres;
    for (const Envio* e : envios) {
      nombres.push_back(e->alumno);
      formasGrupo_[grupo].emplace_back(e->momento, e->grupo);
    }
    a.alumno = formaMasEscrita(nombres);
    a.grupo = grupo;  // the group's spelling is chosen once all its pupils are in
    cuentaRespuestas(a, *contado, grupo);
    r_.alumnos.push_back(std::move(a));
  }

  InformeFichero termina() {
    ordenaAlumnos();
    formaGrupos(nombresGrupos());
    r_.clase = clase_.cifras();
    return std::move(r_);
  }

 private:
  // Oldest first; of two with the same moment, the one read first.
  static std::vector<const Envio*> enOrden(const std::vector<Envio>& todos) {
    std::vector<const Envio*> envios;
    for (const Envio& e : todos) envios.push_back(&e);
    std::stable_sort(envios.begin(), envios.end(),
                     [](const Envio* x, const Envio* y) { return x->momento < y->momento; });
    return envios;
  }

  // The answers of the send counted: into the class's and the group's
  // figures, and the pupil's own weakest categories.
  void cuentaRespuestas(InformeFichero::Alumno& a, const Envio& e, const std::string& grupo) {
    if (!e.conDetalle) ++r_.sinDetalle;
    clase_.suma(e);
    porGrupo_[grupo].suma(e);
    std::array<int, kNumCategorias + 1> propios{}, totalPropio{};
    for (const FilaRespuesta& f : e.filas) {
      totalPropio[f.categoria]++;
      if (f.acierto) propios[f.categoria]++;
    }
    a.conRespuestas = !e.filas.empty();
    a.categoriasDebiles = categoriasDebiles(propios, totalPropio);
  }

  // Each group's name as its pupils typed it most often, by the group's key.
  std::map<std::string, std::string> nombresGrupos() {
    std::map<std::string, std::string> nombres;
    for (auto& [clave, formas] : formasGrupo_) {
      std::stable_sort(formas.begin(), formas.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      std::vector<std::string> textos;
      for (const auto& f : formas) textos.push_back(f.second);
      nombres[clave] = formaMasEscrita(textos);
    }
    return nombres;
  }

  // By group, then by surname or name.
  void ordenaAlumnos() {
    const bool porApellido = r_.opciones.orden == OrdenAlumnos::Apellido;
    std::stable_sort(r_.alumnos.begin(), r_.alumnos.end(), [porApellido](const auto& x, const auto& y) {
      if (x.grupo != y.grupo) return x.grupo < y.grupo;
      const std::string cx = porApellido ? claveApellido(x.alumno) : claveAlumno(x.alumno);
      const std::string cy = porApellido ? claveApellido(y.alumno) : claveAlumno(y.alumno);
      return cx < cy;
    });
  }

  // Each group's run of pupils, its figures, and its name on each of them.
  void formaGrupos(std::map<std::string, std::string> nombres) {
    auto& alumnos = r_.alumnos;
    for (std::size_t i = 0; i < alumnos.size();) {
      InformeFichero::Grupo g;
      const std::string clave = alumnos[i].grupo;
      g.nombre = nombres[clave];
      g.desde = i;
      std::vector<int> notas;
      while (i < alumnos.size() && alumnos[i].grupo == clave) {
        alumnos[i].grupo = g.nombre;
        notas.push_back(alumnos[i].pa);
        g.bajoUmbral += alumnos[i].bajoUmbral;
        ++i;
      }
      g.hasta = i;
      mediaYMediana(std::move(notas), g.media, g.mediana);
      g.cifras = porGrupo_[clave].cifras();
      r_.grupos.push_back(std::move(g));
    }
  }

  InformeFichero r_;
  Recuento clase_;
  std::map<std::string, Recuento> porGrupo_;  // by claveAlumno of the group
  // Every spelling of each group, with the moment it was sent.
  std::map<std::string, std::vector<std::pair<long long, std::string>>> formasGrupo_;
};

}  // namespace

std::string textoCategoriaDebil(const InformeFichero::Alumno& a) {
  if (!a.conRespuestas) return kSinCategoria;
  if (a.categoriasDebiles.empty()) return kNingunaCategoria;
  std::string s;
  for (const auto& t : a.categoriasDebiles) {
    if (!s.empty()) s += ", ";
    s += t.nombre + " " + cifraTasa(t.porcentaje, t.aciertos, t.total);
  }
  return s;
}

InformeFichero Informe::calcula(const std::string& fichero, const OpcionesInforme& opciones) const {
  Calculo calculo(fichero, opciones);
  if (const auto it = porFichero_.find(fichero); it != porFichero_.end())
    for (const auto& [clave, entrada] : it->second) calculo.anadeAlumno(clave.second, entrada.envios);
  return calculo.termina();
}

std::string senasCorreo(const CorreoDescartado& d) {
  std::string s;
  if (!d.remitente.empty()) s = "de " + d.remitente;
  if (!d.fecha.empty()) s += (s.empty() ? "" : ", ") + d.fecha;
  if (!d.origen.empty()) s += (s.empty() ? "" : "; ") + d.origen;
  return s.empty() ? s : " (" + s + ")";
}

std::string resumenLectura(const Informe& informe) {
  const int leidos = informe.leidos(), otros = informe.otros();
  const std::size_t defectuosos = informe.defectuosos().size();
  return std::to_string(leidos) + (leidos == 1 ? " correo leído: " : " correos leídos: ") +
         std::to_string(informe.deResultados()) + " de resultados, " + std::to_string(otros) +
         (otros == 1 ? " de otro asunto (no se usa) y " : " de otros asuntos (no se usan) y ") +
         std::to_string(defectuosos) +
         (defectuosos == 1 ? " que no se pudo leer" : " que no se pudieron leer") +
         (informe.repetidos() == 0   ? std::string()
          : informe.repetidos() == 1 ? "; 1 correo repetido (ya leído) cuenta una sola vez"
                                     : "; " + std::to_string(informe.repetidos()) +
                                           " correos repetidos (ya leídos) cuentan una sola vez") +
         ".";
}

}  // namespace telvio
