#pragma once
// The rules of a word file as cases: one word and one cell each, with the rule
// it breaks and a piece of the text the teacher reads. telvio-check meets the
// case as the lines of a file, the editor as the cells of a row; both must say
// the same thing.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ReglasPalabras.h"

namespace telvio::prueba {

struct CasoRegla {
  const char* nombre;
  std::string palabra;         // UTF-8
  int categoria;               // 1..7; 0: the case is the word itself
  std::string valor;           // UTF-8, the answer of `categoria`
  std::optional<Regla> regla;  // none: nothing to say about the cell
  Nivel nivelEditor = Nivel::Aviso;
  std::string fragmento = {};
  // False: a fault only the editor can hold as typed (a file line breaks it up
  // before any rule sees it).
  bool enFichero = true;
  friend void PrintTo(const CasoRegla& c, std::ostream* os) { *os << c.nombre; }
};

inline std::vector<CasoRegla> casosReglas() {
  using R = Regla;
  constexpr Nivel E = Nivel::Error;
  constexpr Nivel A = Nivel::Aviso;
  const std::string largo70(70, 'x');
  const std::string palabraLarga = "pequeñ" + std::string(80, 'o');
  return {
      // What the program cuts or skips.
      {"PalabraDeUnaLetra", "a", 0, "", R::PalabraDeUnaLetra, E,
       "línea de un solo carácter «a»: el programa la salta"},
      {"PalabraDeMasDe80", palabraLarga, 0, "", R::LineaLarga, A,
       "línea de más de 80 caracteres: el programa no lee lo que sigue a «…oooooooooooo»"},
      {"RespuestaDeMasDe66", "casas", 4, largo70, R::RespuestaLarga, A,
       "la respuesta de SUFIJO tiene 70 caracteres: se guardan los 66 primeros, hasta «…xxxxxxxxxxxx»"},
      {"CaracterSinWindows1252", "niños", 1, "niñ→", R::SinWindows1252, A,
       "«→» no cabe en un fichero de palabras, que solo guarda las letras latinas (con tildes y "
       "diéresis, la ñ, la ç) y los signos más comunes: el programa lo muestra como «?»"},
      // Written after "KEY: " a category name stays a name (only "SUFIJO:LEXEMA" turns it into a digit).
      {"RespuestaQueEsUnaCategoria", "casas", 4, "LEXEMA", R::NoEstaEnPalabra, A, "«LEXEMA» no aparece"},
      // What the pupil cannot type as the teacher wrote it.
      {"GuionAlPrincipio", "niñas", 6, "-a", R::GuionEnBorde, A,
       "«-a» empieza con guion: el alumno escribe los términos sin guiones en los bordes, «a»"},
      {"GuionAlFinal", "deshacer", 2, "des-", R::GuionEnBorde, A, "«des-» termina con guion"},
      {"SoloUnGuion", "casa", 6, "-", R::GuionEnBorde, A, "«-» no tiene ningún término"},
      {"DosGuionesSeguidos", "desenterrar", 2, "des--en", R::GuionesSeguidos, A,
       "«des--en» tiene dos guiones seguidos: entre dos términos va un solo guion, «des-en»"},
      {"Coma", "desenterrar", 2, "des, en", R::Coma, A,
       "«des, en» separa los términos con una coma: el alumno no puede acertar así; escriba los términos "
       "unidos "
       "por un guion, «des-en»"},
      {"BlancoQueNormalizaDeja", "desenterrar", 2, "des en", R::BlancoQueQueda, A,
       "«des en» lleva un blanco que el programa no quita: si son dos términos, únalos con un guion, "
       "«des-en»"},
      {"TerminoQueNoEstaEnLaPalabra", "peces", 1, "pez", R::NoEstaEnPalabra, A,
       "«pez» no aparece en la palabra «peces»: el alumno escribe cada término tal como se ve en la palabra"},
      {"SegundoTerminoQueNoEsta", "desenterrar", 2, "des-in", R::NoEstaEnPalabra, A, "«in» no aparece"},
      {"TildeQueLaPalabraNoLleva", "camiones", 1, "camión", R::NoEstaEnPalabra, A,
       "«camión» no aparece tal cual en «camiones»: el alumno que escriba «camion» tendrá un fallo"},
      {"TildeQueFaltaEnLaRespuesta", "árboles", 1, "arbol", R::NoEstaEnPalabra, A,
       "«arbol» no aparece tal cual en «árboles»: el alumno que escriba «árbol» tendrá un fallo"},
      {"EneSinTilde", "niñas", 1, "nin", R::NoEstaEnPalabra, A,
       "«nin» no aparece tal cual en «niñas»: el alumno que escriba «niñ» tendrá un fallo"},
      // Written as the pupil types it: nothing to say.
      {"TerminoTalComoSeVe", "niñas", 1, "niñ", std::nullopt},
      {"LexemaQueCambiaDeForma", "peces", 1, "pec", std::nullopt},
      {"DosTerminosConGuion", "desenterrar", 2, "des-en", std::nullopt},
      {"BlancosJuntoAlGuion", "desenterrar", 2, "des - en", std::nullopt},
      {"EntreParentesis", "deshacer", 2, "(des)", std::nullopt},
      {"MayusculasDeOtroModo", "Niñas", 1, "NIñ", std::nullopt},
      {"RespuestaDe66", std::string(66, 'x') + "s", 1, std::string(66, 'x'), std::nullopt},
      {"PalabraDeDosLetras", "ir", 0, "", std::nullopt},
      // Faults only a typed cell can hold: in a file the line itself breaks up.
      {"PalabraConFln", "pFLNa", 0, "", R::PalabraConFln, E, "contiene «FLN», la marca de fin", false},
      {"RespuestaConAsterisco", "casas", 1, "cas*", R::RespuestaConAsterisco, E,
       "la respuesta de LEXEMA lleva «*», que termina la palabra", false},
      {"RespuestaConDosPuntos", "casas", 1, "cas: a", R::RespuestaConDosPuntos, A,
       "la respuesta de LEXEMA lleva «:»: el programa guarda solo «cas»", false},
  };
}

}  // namespace telvio::prueba
