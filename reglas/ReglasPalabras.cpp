/*
 * Checks the words, answers and notes of a word list for what the program would refuse, cut or
 * misread on loading, and tells each finding as a Problema with its rule, its level and a Spanish
 * message. The checks take UTF-8 and turn it into the program's Windows-1252, where one byte is
 * one character, so lengths, cuts and positions count letters; pieces of that text go back to
 * UTF-8 before they enter a message. The checks of one answer end in those of its terms, while
 * overlaps between answers need the whole row and are found by placing every term on the word. No
 * state outlives a call.
 */
#include "ReglasPalabras.h"

#include <algorithm>

#include "Texto.h"

namespace telvio {

namespace {

// What the program holds of a UTF-8 text: one byte per character, '?' for a
// character Windows-1252 lacks.
std::string comoPrograma(std::string_view utf8) { return utf8ACp1252(utf8); }

std::string aUtf8(std::string_view cp1252) { return cp1252AUtf8(cp1252); }

// Counts as the program does, after conversion: "ñ" is two bytes in UTF-8 but counts as one here.
// Compare limits such as kLargoLinea with this, not with the size of the UTF-8 text.
std::size_t caracteres(std::string_view utf8) { return comoPrograma(utf8).size(); }

// The last characters of a text, to show where a cut falls.
std::string finalDe(std::string_view utf8, std::size_t n) {
  // The cut is made on the one-byte text, so it cannot split a UTF-8 sequence.
  const std::string t = comoPrograma(utf8);
  if (t.size() <= n) return citaUtf8(utf8);
  const std::string cola = citaUtf8(aUtf8(std::string_view(t).substr(t.size() - n)));
  // The quoted tail already opens with "«", which is two bytes in UTF-8; it is taken off by its
  // real length and put back with the ellipsis inside. With n = 12, "abcdefghijklmnop" gives
  // "«…efghijklmnop»".
  return "«…" + cola.substr(std::string("«").size());
}

// The first character of a UTF-8 text that Windows-1252 cannot hold, or empty.
std::string primeroSinWindows1252(std::string_view utf8) {
  // The step is c.largo, so the loop relies on leeUtf8 giving at least 1 for a rest that is not
  // empty, invalid bytes included.
  for (std::size_t i = 0; i < utf8.size();) {
    const CaracterUtf8 c = leeUtf8(utf8.substr(i));
    // Invalid UTF-8 is passed over here: only a well-formed character without a place in
    // Windows-1252 counts.
    if (c.estado == EstadoUtf8::Valido && unicodeACp1252(c.punto) < 0)
      return std::string(utf8.substr(i, c.largo));
    i += c.largo;
  }
  return {};
}

// Accented letters (and ñ, ç) as their plain letters, for a comparison that
// overlooks them; one byte for one, so positions carry over.
std::string sinAcentos(std::string t) {
  for (char& c : t) c = quitaAcento(c);
  return t;
}

std::string delaRespuesta(int categoria) { return "la respuesta de " + nombreCategoria(categoria); }

Problema problema(Regla r, Nivel n, std::string m) { return Problema{r, n, std::move(m)}; }

// The answer as it should have been written: terms joined by one hyphen.
std::string unidosConGuion(const std::string& normalizado) {
  // Splitting and joining again cures commas, blanks, doubled hyphens and hyphens at the ends in
  // one go: "a,b--c-" becomes "a-b-c". Text with no term gives an empty string.
  std::string r;
  for (const std::string& t : terminos(normalizado)) r += (r.empty() ? "" : "-") + t;
  return r;
}

}  // namespace

// Categories count from 1 and the index is not checked, so the caller must pass 1 to
// kNumCategorias; the 0 that categoriaProbable returns for "none" would read before the array.
std::string nombreCategoria(int categoria) { return aUtf8(kNombresCategoria[categoria - 1]); }

std::string citaUtf8(std::string_view utf8) { return "«" + visibleUtf8(utf8) + "»"; }

// Makes control characters visible in messages. Those below 0x20 become the Unicode picture at
// U+2400 plus their code, so a tab (0x09) shows as U+2409, and 0x7F has its own picture at U+2421.
// The rest is copied byte for byte.
std::string visibleUtf8(std::string_view utf8) {
  std::string t;
  for (std::size_t i = 0; i < utf8.size();) {
    const CaracterUtf8 c = leeUtf8(utf8.substr(i));
    if (c.punto < 0x20) {
      t += "\xE2\x90";
      t += static_cast<char>(0x80 + c.punto);
    } else if (c.punto == 0x7F) {
      t += "\xE2\x90\xA1";
    } else if (c.punto >= 0x80 && c.punto < 0xA0) {
      t += "\xEF\xBF\xBD";  // a C1 control: a byte with no character in Windows-1252
    } else {
      t += utf8.substr(i, c.largo);
    }
    i += c.largo;
  }
  return t;
}

// Takes Windows-1252, not UTF-8. The match is exact once both sides are reduced, so case, outer
// blanks and the accents folded below are forgiven, but a misspelt name is not. The number of a
// category also counts: " 3 " gives 3, while "03" gives 0, the answer for no match.
int categoriaProbable(std::string_view clave) {
  // Reduced to compare: no blanks at the ends, capitals, no accents.
  auto reduce = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    std::string r = mayusculas(t);
    for (char& c : r) {
      // Only É and Ú are folded, by their Windows-1252 bytes. Both cases are listed, so the result
      // does not depend on whether mayusculas raises accented letters.
      const auto b = static_cast<unsigned char>(c);
      if (b == 0xC9 || b == 0xE9) c = 'E';
      if (b == 0xDA || b == 0xFA) c = 'U';
    }
    return r;
  };
  const std::string reducida = reduce(clave);
  for (int k = 1; k <= kNumCategorias; ++k)
    if (reducida == reduce(kNombresCategoria[k - 1]) || reducida == std::to_string(k)) return k;
  return 0;
}

Problema problemaUnaLetra(std::string_view linea) {
  return problema(Regla::PalabraDeUnaLetra, Nivel::Aviso,
                  "línea de un solo carácter " + citaUtf8(linea) +
                      ": el programa la salta, porque una palabra de una letra no se puede cargar");
}

// `leido` is the part the program does read, already cut to kLargoLinea by the caller; its last 12
// characters show where the reading stops. problemaRespuestaLarga differs: it takes the whole
// answer and cuts it itself.
Problema problemaLineaLarga(std::string_view leido) {
  return problema(Regla::LineaLarga, Nivel::Aviso,
                  "línea de más de " + std::to_string(kLargoLinea) +
                      " caracteres: el programa no lee lo que sigue a " + finalDe(leido, 12));
}

Problema problemaRespuestaLarga(int categoria, std::string_view valor) {
  const std::string guardado = aUtf8(recorta(comoPrograma(valor), kLargoRespuesta));
  return problema(Regla::RespuestaLarga, Nivel::Aviso,
                  delaRespuesta(categoria) + " tiene " + std::to_string(caracteres(valor)) +
                      " caracteres: se guardan los " + std::to_string(kLargoRespuesta) + " primeros, hasta " +
                      finalDe(guardado, 12));
}

// `numero` counts from 1. Loading stops at the word numbered kMaxPalabras + 1, so that one is met
// and dropped, and those after it are never reached; the message tells the two cases apart.
Problema problemaPalabraSobrante(std::string_view palabra, int numero) {
  return problema(Regla::PalabraSobrante, Nivel::Aviso,
                  citaUtf8(palabra) + " sería la palabra " + std::to_string(numero) +
                      ": el programa carga como mucho " + std::to_string(kMaxPalabras) + " palabras y " +
                      (numero == kMaxPalabras + 1 ? "deja de leer aquí" : "no llega a leerla"));
}

std::string noCabeEnFichero(std::string_view caracter) {
  return "«" + std::string(caracter) +
         "» no cabe en un fichero de palabras, que solo guarda las letras latinas (con tildes y "
         "diéresis, la ñ, la ç) y los signos más comunes";
}

Problema problemaSinWindows1252(std::string_view caracter) {
  return problema(Regla::SinWindows1252, Nivel::Aviso,
                  noCabeEnFichero(caracter) + ": el programa lo muestra como «?»");
}

Problema problemaRespuestaEsCategoria(int categoria, std::string_view escrito, std::string_view guardado) {
  return problema(Regla::RespuestaEsCategoria, Nivel::Aviso,
                  delaRespuesta(categoria) + " es " + citaUtf8(escrito) +
                      ", el nombre de una categoría: el programa guarda " + citaUtf8(guardado));
}

// `hayContenido` says whether the row holds anything besides the word. Without it an empty word
// gives no finding here, since a wholly empty row has its own problem, problemaFilaVacia. The
// checks after the empty case are independent, so one word can collect several findings.
std::vector<Problema> compruebaPalabra(std::string_view palabra, bool hayContenido) {
  std::vector<Problema> p;
  const std::size_t n = caracteres(palabra);
  if (n == 0) {
    if (hayContenido)
      p.push_back(problema(Regla::PalabraVacia, Nivel::Error,
                           "falta la palabra: el programa tomaría la primera línea de la fila como palabra"));
    return p;
  }
  if (n == 1) {
    Problema u = problemaUnaLetra(palabra);
    u.nivel = Nivel::Error;  // the next line of the row would be taken as the word
    p.push_back(std::move(u));
  }
  // The mark counts anywhere in the word, not just when it is the whole line, and only in
  // capitals: "fln" passes.
  if (comoPrograma(palabra).find("FLN") != std::string::npos)
    p.push_back(
        problema(Regla::PalabraConFln, Nivel::Error,
                 citaUtf8(palabra) + " contiene «FLN», la marca de fin: el programa deja de leer aquí"));
  // A word of exactly kLargoLinea characters still fits; only the part up to the limit is handed
  // on.
  if (n > kLargoLinea) p.push_back(problemaLineaLarga(aUtf8(recorta(comoPrograma(palabra), kLargoLinea))));
  if (const std::string c = primeroSinWindows1252(palabra); !c.empty())
    p.push_back(problemaSinWindows1252(c));
  return p;
}

// Findings come in a fixed order: what the program would do to the stored answer first, then the
// form of its terms. An empty answer is valid, as a category may have no term.
std::vector<Problema> compruebaRespuesta(int categoria, std::string_view valor, std::string_view palabra) {
  std::vector<Problema> p;
  if (valor.empty()) return p;
  const std::string enPrograma = comoPrograma(valor);
  // An asterisk ends the checks: the program does not store this answer at all, so notices about
  // its length or terms would describe something that never happens.
  if (enPrograma.find('*') != std::string::npos) {
    p.push_back(
        problema(Regla::RespuestaConAsterisco, Nivel::Error,
                 delaRespuesta(categoria) +
                     " lleva «*», que termina la palabra: el programa no guarda esta respuesta y toma "
                     "las líneas siguientes como otras palabras"));
    return p;
  }
  // The program keeps what comes before the first colon, so "pre:fijo" is reported as stored
  // "pre". The checks go on afterwards, on the answer as written.
  const std::size_t dosPuntos = enPrograma.find(':');
  if (dosPuntos != std::string::npos) {
    std::string guardado = enPrograma.substr(0, dosPuntos);
    quitaBlancos(guardado);
    p.push_back(problema(
        Regla::RespuestaConDosPuntos, Nivel::Aviso,
        delaRespuesta(categoria) + " lleva «:»: el programa guarda solo " + citaUtf8(aUtf8(guardado))));
  }
  if (enPrograma.size() > kLargoRespuesta) p.push_back(problemaRespuestaLarga(categoria, valor));
  if (const std::string c = primeroSinWindows1252(valor); !c.empty()) p.push_back(problemaSinWindows1252(c));
  for (Problema& t : compruebaTerminos(valor, palabra)) p.push_back(std::move(t));
  return p;
}

namespace {

// An answer with terms as its checks see it: normalised as the correction
// does, quoted as written and as it should be written.
struct RespuestaEscrita {
  // `normalizada` is in Windows-1252, for searching; the other two are UTF-8 and already quoted,
  // ready to be joined into a message.
  std::string normalizada, escrito, propuesta;
};

// A comma or a blank left between the terms.
void compruebaSeparadores(const RespuestaEscrita& r, std::vector<Problema>& p) {
  // A comma hides the notice about blanks, so "a, b c" is told about once at most; the proposal
  // cures both, because terminos splits at either.
  if (r.normalizada.find(',') != std::string::npos)
    p.push_back(problema(Regla::Coma, Nivel::Aviso,
                         r.escrito +
                             " separa los términos con una coma: el alumno no puede acertar así; "
                             "escriba los términos unidos por un guion, " +
                             r.propuesta));
  else if (r.normalizada.find(' ') != std::string::npos)
    p.push_back(problema(Regla::BlancoQueQueda, Nivel::Aviso,
                         r.escrito +
                             " lleva un blanco que el programa no quita: si son dos términos, "
                             "únalos con un guion, " +
                             r.propuesta));
}

// A hyphen at either end, or two together.
void compruebaGuiones(const RespuestaEscrita& r, std::vector<Problema>& p) {
  // front() and back() need text that is not empty; compruebaTerminos returns before this call
  // when there is no term. With hyphens at both ends only the first is named, in a single notice.
  const std::string& n = r.normalizada;
  if (n.front() == '-' || n.back() == '-')
    p.push_back(problema(Regla::GuionEnBorde, Nivel::Aviso,
                         r.escrito + (n.front() == '-' ? " empieza" : " termina") +
                             " con guion: el alumno escribe los términos sin guiones en los bordes, " +
                             r.propuesta));
  if (n.find("--") != std::string::npos)
    p.push_back(problema(
        Regla::GuionesSeguidos, Nivel::Aviso,
        r.escrito + " tiene dos guiones seguidos: entre dos términos va un solo guion, " + r.propuesta));
}

// The first term the word does not show as it is written.
void compruebaEnPalabra(const RespuestaEscrita& r, std::string_view palabra, std::vector<Problema>& p) {
  // A row without its word is told about once, at the word.
  const std::string enPalabra = mayusculas(comoPrograma(palabra));
  if (enPalabra.empty()) return;
  for (const std::string& t : terminos(r.normalizada)) {
    if (enPalabra.find(mayusculas(t)) != std::string::npos) continue;
    // Only the accents differ: the pupil copies them from the word, and the
    // correction tells "arbol" from "árbol".
    const std::size_t donde = mayusculas(sinAcentos(enPalabra)).find(mayusculas(sinAcentos(t)));
    // "arbol" against "árbol" fails the search above but matches here at 0, once both are "ARBOL".
    // The position is then used on the word as written, which holds only while mayusculas and
    // sinAcentos keep one byte for each byte.
    if (donde != std::string::npos) {
      const std::string copiado = comoPrograma(palabra).substr(donde, t.size());
      p.push_back(problema(Regla::NoEstaEnPalabra, Nivel::Aviso,
                           citaUtf8(aUtf8(t)) + " no aparece tal cual en " + citaUtf8(palabra) +
                               ": el alumno que escriba " + citaUtf8(aUtf8(copiado)) + " tendrá un fallo"));
    } else {
      p.push_back(problema(Regla::NoEstaEnPalabra, Nivel::Aviso,
                           citaUtf8(aUtf8(t)) + " no aparece en la palabra " + citaUtf8(palabra) +
                               ": el alumno escribe cada término tal como se ve en la palabra"));
    }
    // Only the first term that fails is told; later ones wait until it is corrected.
    return;
  }
}

}  // namespace

// Normalises once and shares the result with the three checks. The separators come first because
// they apply even when no term is left; an answer made only of separators, such as "-", then stops
// here, as there would be nothing to propose or to look for in the word.
std::vector<Problema> compruebaTerminos(std::string_view valor, std::string_view palabra) {
  std::vector<Problema> p;
  const std::string n = normaliza(comoPrograma(valor));
  if (n.empty()) return p;
  const RespuestaEscrita r{n, citaUtf8(valor), citaUtf8(aUtf8(unidosConGuion(n)))};
  compruebaSeparadores(r, p);
  if (terminos(n).empty()) {
    p.push_back(problema(Regla::GuionEnBorde, Nivel::Aviso,
                         r.escrito + " no tiene ningún término: si la categoría no tiene ninguno, deje la "
                                     "respuesta vacía"));
    return p;
  }
  compruebaGuiones(r, p);
  compruebaEnPalabra(r, palabra, p);
  return p;
}

// Expects Windows-1252 and normalises it itself. Hyphen, comma and blank all separate, and empty
// pieces are dropped, so the terms returned are never empty: "-a--b" gives "a" and "b".
std::vector<std::string> terminos(std::string_view respuesta) {
  std::vector<std::string> t;
  std::string actual;
  for (char c : normaliza(respuesta)) {
    if (c == '-' || c == ',' || c == ' ') {
      if (!actual.empty()) t.push_back(std::move(actual));
      // After the move the string's content is unspecified, so it must be cleared before the next
      // term.
      actual.clear();
    } else {
      actual += c;
    }
  }
  if (!actual.empty()) t.push_back(std::move(actual));
  return t;
}

Problema problemaFilaVacia() {
  return problema(
      Regla::FilaVacia, Nivel::Error,
      "fila vacía: escriba en ella una palabra o quítela (Ctrl+Supr); una fila vacía no se puede guardar");
}

Problema problemaSinRespuestas(std::string_view palabra) {
  return problema(Regla::SinRespuestas, Nivel::Aviso,
                  citaUtf8(palabra) +
                      " no tiene ninguna respuesta: el alumno la corrige con los siete "
                      "recuadros vacíos");
}

// Gives each term its own letters of the word, ignoring case. Both arguments must be in the same
// one-byte encoding, as positions are bytes. duena holds for each letter the index in piezas of
// the piece that owns it, or -1 while it is free. A term that finds only taken letters becomes a
// solape instead of a piece.
Colocacion colocaTerminos(std::string_view palabra, const std::array<std::string, 7>& respuestas) {
  Colocacion c;
  const std::string enMayusculas = mayusculas(palabra);
  c.duena.assign(palabra.size(), -1);
  // The order morphemes take in a word: prefixes, lexeme, infix, suffix, inflection.
  static constexpr int kOrden[] = {2, 1, 3, 4, 5, 6, 7};
  // Where the last placed term ends; searching from here keeps the terms in order. In "casita",
  // once "sit" is placed at 2, the cursor is 5 and a later "a" takes position 5; a search from the
  // start would give it the free "a" at 1.
  std::size_t cursor = 0;
  auto libre = [&](std::size_t pos, std::size_t n) {
    return std::all_of(c.duena.begin() + static_cast<std::ptrdiff_t>(pos),
                       c.duena.begin() + static_cast<std::ptrdiff_t>(pos + n), [](int p) { return p < 0; });
  };
  auto busca = [&](const std::string& t, std::size_t desde) -> std::size_t {
    // Advances one letter at a time, so occurrences that overlap a rejected one are tried too.
    for (std::size_t pos = enMayusculas.find(t, desde); pos != std::string::npos;
         pos = enMayusculas.find(t, pos + 1))
      if (libre(pos, t.size())) return pos;
    return std::string::npos;
  };
  for (int k : kOrden) {
    for (const std::string& termino : terminos(respuestas[k - 1])) {
      const std::string t = mayusculas(termino);
      std::size_t pos = busca(t, cursor);
      // A term may stand before the ones already placed, so the whole word is tried next; the
      // cursor then moves back to the end of that term.
      if (pos == std::string::npos) pos = busca(t, 0);
      if (pos == std::string::npos) {
        // In the word, but on letters already placed: two answers claim them.
        // Told against the occurrence where the order of morphemes puts it.
        std::size_t en = enMayusculas.find(t, cursor);
        if (en == std::string::npos) en = enMayusculas.rfind(t);
        // A term that is nowhere in the word leaves no trace here; compruebaEnPalabra tells about
        // it.
        if (en != std::string::npos)
          for (std::size_t i = en; i < en + t.size(); ++i)
            if (c.duena[i] >= 0) {
              // Both searches failed, so every occurrence has a taken letter and this one is sure
              // to name an owner. The first taken letter decides it, giving one solape per term
              // even if several pieces are touched.
              c.solapes.push_back({k, termino, static_cast<std::size_t>(c.duena[i])});
              break;
            }
        continue;
      }
      // Taken before push_back, so it is the index the new piece is about to get.
      const int indice = static_cast<int>(c.piezas.size());
      c.piezas.push_back(Pieza{pos, t.size(), k, std::string(palabra.substr(pos, t.size()))});
      std::fill(c.duena.begin() + static_cast<std::ptrdiff_t>(pos),
                c.duena.begin() + static_cast<std::ptrdiff_t>(pos + t.size()), indice);
      cursor = pos + t.size();
    }
  }
  return c;
}

// Needs all the answers of the row at once. With "casa" as answer 1 and "a" as answer 6 for the
// word "casa", the first takes all four letters, the second finds none free, and the notice goes
// to category 6, naming the piece of category 1.
std::vector<ProblemaCategoria> compruebaSolapes(std::string_view palabra,
                                                const std::array<std::string, 7>& respuestas) {
  std::array<std::string, 7> enPrograma;
  for (int k = 0; k < kNumCategorias; ++k) enPrograma[k] = comoPrograma(respuestas[k]);
  const Colocacion c = colocaTerminos(comoPrograma(palabra), enPrograma);
  std::vector<ProblemaCategoria> r;
  for (const Colocacion::Solape& s : c.solapes) {
    const Pieza& otra = c.piezas[s.pieza];
    r.push_back(
        {s.categoria, problema(Regla::LetrasCompartidas, Nivel::Aviso,
                               citaUtf8(aUtf8(s.termino)) + " de " + nombreCategoria(s.categoria) +
                                   " solo aparece en " + citaUtf8(palabra) + " dentro de " +
                                   citaUtf8(aUtf8(otra.termino)) + " de " + nombreCategoria(otra.categoria) +
                                   ": cada letra de la palabra es de una sola respuesta")});
  }
  return r;
}

// An empty note gives no findings. When both signs are present the message speaks of the asterisk,
// which ends the word, rather than of the colon.
std::vector<Problema> compruebaNota(std::string_view nota) {
  std::vector<Problema> p;
  const std::string t = comoPrograma(nota);
  if (t.find(':') != std::string::npos || t.find('*') != std::string::npos)
    p.push_back(problema(Regla::NotaConClave, Nivel::Error,
                         "la nota " + citaUtf8(nota) + " lleva «:» o «*»: el programa la leería como " +
                             (t.find('*') != std::string::npos ? "el final de la palabra" : "una clave")));
  if (t.size() > kLargoLinea) p.push_back(problemaLineaLarga(aUtf8(recorta(t, kLargoLinea))));
  if (const std::string c = primeroSinWindows1252(nota); !c.empty()) p.push_back(problemaSinWindows1252(c));
  return p;
}

}  // namespace telvio
