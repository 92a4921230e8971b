#pragma once
// The class report computed: results mails gathered per word file and pupil
// (every send kept; the figure shown is the one the teacher chooses) and
// turned into every figure the page, the table and the workbook show. Pure
// code, no I/O: the sources read the mails, EscribeInforme writes the files.

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AjustesInforme.h"
#include "CorreoResultados.h"
#include "Texto.h"

namespace telvio {

// How the page names the choice: "el último envío de cada alumno", ...
std::string textoNota(NotaElegida nota);

// A name compared as a person would: without capitals, accents or extra
// blanks ("  LUCÍA  Núñez" and "lucia nuñez" give the same key).
std::string claveAlumno(std::string_view utf8);
// The sort key by surname: a name of more than one word is sorted by the
// words after the first, then the first ("Lucía Núñez Gil" → "NUNEZ GIL LUCIA").
std::string claveApellido(std::string_view utf8);

// The report of one word file, every figure already computed.
struct InformeFichero {
  struct Intento {
    std::string fecha;
    int pa = 0;
  };
  struct Tasa {
    std::string nombre;
    int aciertos = 0, total = 0, porcentaje = 0;
  };
  struct Alumno {
    std::string alumno, grupo, fecha;  // as most often typed; the date of the send shown
    int pa = 0, pf = 0, envios = 0;    // the chosen figure
    std::vector<Intento> intentos;     // every send, oldest first
    bool conRespuestas = false;        // the send counted carried the answers
    // The weakest categories, each with its own figures: the lowest hit rate,
    // of equal rates the one with more answers; those that still tie (the
    // same rate of the same number of answers) all of them. Empty without
    // the answers or with every answer right ("ninguna").
    std::vector<Tasa> categoriasDebiles;
    bool bajoUmbral = false;
  };
  // One word and category with a solution: what the class answered.
  struct Pregunta {
    std::string palabra, categoria, esperada;
    int aciertos = 0, total = 0, porcentaje = 0;
    int puesto = 0;                                    // 1 = hardest; ties share it
    std::vector<std::pair<std::string, int>> errores;  // wrong answers, most frequent first
  };
  // What a set of pupils answered: the whole class or one group.
  struct Cifras {
    std::vector<Tasa> categorias;     // in category order, those that had answers
    std::vector<Tasa> palabras;       // hardest first
    std::vector<Pregunta> preguntas;  // hardest first
  };
  struct Grupo {
    std::string nombre;                // as most often typed by its pupils
    std::size_t desde = 0, hasta = 0;  // its pupils in `alumnos`
    int media = 0, mediana = 0, bajoUmbral = 0;
    Cifras cifras;  // its pupils' answers alone
  };
  std::string fichero;
  OpcionesInforme opciones;
  std::vector<Alumno> alumnos;  // by group, then by surname or name
  std::vector<Grupo> grupos;    // in group order
  Cifras clase;                 // every pupil's answers
  int sinDetalle = 0;           // pupils whose counted mail had no attachment
};

// "46 % (134 de 290)": every percentage with the answers behind it.
std::string cifraTasa(int porcentaje, int aciertos, int total);
// A send's figure in a pupil's history ("38").
std::string textoIntento(const InformeFichero::Intento& i);

// The weakest category as the report writes it: "—" without the answers,
// "ninguna" with every answer right, else each one with its own figures
// ("PREFIJO 0 % (0 de 2), INFIJO 0 % (0 de 2)").
std::string textoCategoriaDebil(const InformeFichero::Alumno& a);

// A mail that could not be read, with what lets the teacher find it.
struct CorreoDescartado {
  std::string asunto, motivo, remitente, fecha, origen;
};

// How to find a mail that could not be read, for a line of text: " (de Ana
// Pérez <ana@…>, 15/12/2026 10:31; el archivo /…/3.eml)", empty when nothing is known.
std::string senasCorreo(const CorreoDescartado& d);

class Informe {
 public:
  // One mail read: counted, and gathered when it is a results mail.
  void anade(std::string_view crudo);
  void anade(CorreoInterpretado c);
  // Mails known not to be results mails without reading them.
  void cuentaOtros(int n) {
    leidos_ += n;
    otros_ += n;
  }

  int leidos() const { return leidos_; }
  int deResultados() const { return resultados_; }
  int otros() const { return otros_; }
  // Mails read again (the same Message-ID): counted once.
  int repetidos() const { return repetidos_; }
  const std::vector<CorreoDescartado>& defectuosos() const { return defectuosos_; }

  // The word files seen, in name order.
  std::vector<std::string> ficheros() const;
  InformeFichero calcula(const std::string& fichero, const OpcionesInforme& opciones = {}) const;

 private:
  struct Entrada {
    std::vector<Envio> envios;  // in the order read; sorted by moment when computed
  };
  using Clave = std::pair<std::string, std::string>;  // claveAlumno of pupil and group
  std::map<std::string, std::map<Clave, Entrada>> porFichero_;
  std::set<std::string> vistos_;  // Message-IDs
  int leidos_ = 0, resultados_ = 0, otros_ = 0, repetidos_ = 0;
  std::vector<CorreoDescartado> defectuosos_;
};

// What was read, in one sentence: "3 correos leídos: 1 de resultados, 1 de
// otro asunto (no se usa) y 1 que no se pudo leer." (singular where a count is 1).
std::string resumenLectura(const Informe& informe);

}  // namespace telvio
