/*
 * Turns the events of one reading of a word file into problems worded for a teacher. A
 * SucesosLectura takes the events one at a time, in the order of the reading, and answers with a
 * text built here, a shared rule text or nothing. Between calls it remembers whether a key has
 * been refused and which short line was skipped, since later texts depend on both. Event texts
 * arrive in Windows-1252 and are converted before they enter a UTF-8 message.
 */
#include "SucesosPalabras.h"

#include <algorithm>
#include <iterator>

#include "Motor.h"
#include "Texto.h"

namespace telvio {

namespace {

std::string cita(std::string_view cp1252) { return citaUtf8(cp1252AUtf8(cp1252)); }

bool esNombre(std::string_view t) {
  return std::find(std::begin(kNombresCategoria), std::end(kNombresCategoria), t) !=
         std::end(kNombresCategoria);
}

// What the teacher probably meant by a key the program refuses.
std::string pista(std::string_view clave) {
  if (clave.empty()) return "falta la clave antes de «:»";
  std::string recortada(clave);
  while (!recortada.empty() && recortada.back() == ' ') recortada.pop_back();
  // A shorter copy proves that blanks were cut, and the rest is a good key, so «SUFIJO » is told
  // only of its blanks. Blanks in front are not cut here.
  if (recortada.size() < clave.size() && (esNombre(recortada) || convierteClave(recortada).esNumero))
    return "sobran blancos entre la clave y «:»";
  // A key that reads as a number skips this hint, whose advice on capitals and accents fits names
  // only.
  if (const int k = categoriaProbable(clave); k > 0 && !convierteClave(recortada).esNumero)
    return "¿quería decir " + cita(kNombresCategoria[k - 1]) +
           "? Las claves se escriben así, en mayúsculas y con sus tildes, pegadas a «:»";
  return "las claves son LEXEMA, PREFIJO, INFIJO, SUFIJO, DESINENCIA, GÉNERO, NÚMERO o su número, "
         "de 1 a 7";
}

Problema aviso(Regla r, std::string m) { return Problema{r, Nivel::Aviso, std::move(m)}; }

}  // namespace

// a.palabra counts within this reading: with 14 words read before it, its word 1 is named as word
// 15.
std::string SucesosLectura::palabra(const Aviso& a) const {
  return "la palabra " + std::to_string(a.palabra + palabrasAntes_);
}

std::optional<Problema> SucesosLectura::operator()(const Aviso& a) {
  switch (a.suceso) {
    case Suceso::ClaveErronea: {
      std::string m = "clave " + cita(a.texto) + " no válida (" + pista(a.texto) + ")";
      if (!vistoError_)
        m += std::string(": el programa muestra «") + textos::kErrorFichero + "» y no carga el fichero";
      // Not reset anywhere, so each file needs an object of its own; a reused one would leave out
      // that the file is refused.
      vistoError_ = true;
      return Problema{Regla::ClaveNoValida, Nivel::Error, std::move(m)};
    }
    case Suceso::ClaveFueraDeRango:
      return aviso(Regla::ClaveFueraDeRango,
                   "clave " + cita(a.texto) + " fuera de 1 a 7: la línea no guarda nada");
    case Suceso::LineaCortaSaltada:
      // A line of blanks is as good as an empty line.
      if (a.texto == " ") return std::nullopt;
      // Kept as a line of the file, so the later text adds no offset. A second skipped line
      // replaces the first; a lone blank, handled above, leaves the value as it was.
      lineaCorta_ = lineasAntes_ + a.linea;
      return problemaUnaLetra(cp1252AUtf8(a.texto));
    case Suceso::PalabraTrasLineaCorta:
      // Empty when the skipped line was a lone blank: the teacher was told nothing of it, so the
      // word after it needs no explanation.
      if (!lineaCorta_) return std::nullopt;
      return aviso(Regla::PalabraTrasLineaCorta, "se toma " + cita(a.texto) + " como " + palabra(a) +
                                                     ", porque la línea " + std::to_string(*lineaCorta_) +
                                                     ", de un solo carácter, se salta");
    case Suceso::PalabraLeida: {
      // A key line taken as a word: the "*" before it came too early.
      const bool trasLineaCorta = lineaCorta_.has_value();
      // Each word read clears the skipped line, so it explains only the word that follows it. The
      // flag above must be taken first, and PalabraTrasLineaCorta must come before this event to
      // find the line.
      lineaCorta_.reset();
      if (trasLineaCorta || a.texto.find(':') == std::string::npos) return std::nullopt;
      return aviso(Regla::ClaveComoPalabra,
                   "se toma " + cita(a.texto) + " como " + palabra(a) +
                       ", aunque parece una línea de clave: revise la palabra y el «*» que la preceden");
    }
    case Suceso::PalabraSobrante:
      return problemaPalabraSobrante(cp1252AUtf8(a.texto), palabrasAntes_ + kMaxPalabras + 1);
    case Suceso::LineaCortada:
      return problemaLineaLarga(cp1252AUtf8(a.texto));
    case Suceso::ValorCortado:
      return problemaRespuestaLarga(a.categoria, cp1252AUtf8(a.texto));
    case Suceso::ValorPerdido:
      return aviso(Regla::ValorPerdido, "la línea " + cita(a.texto) + " lleva «*», que termina " +
                                            palabra(a) + ": el programa no guarda lo escrito en ella");
    case Suceso::ValorRepetido:
      return aviso(Regla::ValorRepetido, "segunda respuesta de " + nombreCategoria(a.categoria) + " para " +
                                             palabra(a) + ": " + cita(a.texto) + " sustituye a la anterior");
    case Suceso::FlnMinusculas:
      return aviso(
          Regla::FlnEnMinusculas,
          cita(a.texto) +
              " no es la marca de fin, que se escribe «FLN», en mayúsculas: el programa lo toma como "
              "una palabra");
    case Suceso::FinSinFln:
      return aviso(Regla::FinSinFln, "el fichero termina sin la línea «FLN»");
    case Suceso::FinSinAsterisco:
      return aviso(Regla::FinSinAsterisco,
                   "el fichero termina dentro de " + palabra(a) + ", sin su línea «*»");
    case Suceso::ValorEsCategoria: {
      // The stored value is the digit of the category name that was written.
      const int nombrada = a.texto.size() == 1 ? a.texto[0] - '0' : 0;
      // A stored "4" gives 4 and so entry 3 of the table; a text of another length, or a digit
      // outside the categories, falls back to the general phrase.
      const std::string escrito = nombrada >= 1 && nombrada <= kNumCategorias
                                      ? cp1252AUtf8(kNombresCategoria[nombrada - 1])
                                      : "un nombre de categoría";
      return problemaRespuestaEsCategoria(a.categoria, escrito, cp1252AUtf8(a.texto));
    }
    case Suceso::LineaIgnorada:  // a line with neither ':' nor '*' is the teacher's note on the word
    case Suceso::ValorLeido:     // its terms are the rules' (compruebaTerminos)
    case Suceso::Fin:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace telvio
