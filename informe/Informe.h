#pragma once
// The class report: results mails understood one by one, gathered per word
// file (the latest mail of each pupil counts), and written as a page and a
// table. Pure code, no I/O: the sources and the program around it read and
// write the files.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Texto.h"

namespace telvio {

inline constexpr std::string_view kPrefijoAsunto = "Ejercicios de morfemas ";

struct FilaRespuesta {
  std::string palabra;     // UTF-8
  int categoria = 0;       // 1..7
  std::string esperada;    // UTF-8
  std::string respuesta;   // UTF-8
  bool acierto = false;
};

// One results mail. Texts are UTF-8.
struct Envio {
  std::string alumno, grupo, fichero;
  long long momento = 0;   // Date header, seconds since 1970 UTC; 0 when it had none
  std::string fecha;       // as shown: "15/12/2026 10:31"
  bool conDetalle = false; // it carried the answers' attachment
  int aciertos = 0, fallos = 0;  // counted from the attachment
  int pa = 0, pf = 0;      // hit and failure percentages
  std::vector<FilaRespuesta> filas;
};

enum class TipoCorreo { Resultados, Otro, Defectuoso };

struct CorreoInterpretado {
  TipoCorreo tipo = TipoCorreo::Otro;
  std::string asunto;  // UTF-8
  std::string error;   // why a Defectuoso one could not be read (Spanish)
  Envio envio;
};

// Reads one raw mail. Mails whose subject does not begin with kPrefijoAsunto
// are Otro; results mails whose text line or attachment cannot be read are
// Defectuoso with the reason. A mail without the attachment counts with the
// percentages of its text line.
CorreoInterpretado interpretaCorreo(std::string_view crudo);

// The report of one word file, every figure already computed.
struct InformeFichero {
  struct Alumno {
    std::string alumno, grupo, fecha;
    int pa = 0, pf = 0, envios = 0;
    std::string categoriaDebil;  // "—" without the answers, "ninguna" with all right
    int pctCategoriaDebil = -1;  // its hit percentage, -1 when none
  };
  struct Tasa {
    std::string nombre;
    int aciertos = 0, total = 0, porcentaje = 0;
  };
  std::string fichero;
  std::vector<Alumno> alumnos;       // by name, then group
  std::vector<Tasa> categorias;      // in category order, those that had answers
  std::vector<Tasa> palabras;        // hardest first
  int sinDetalle = 0;                // pupils whose latest mail had no attachment
};

struct CorreoDescartado {
  std::string asunto, motivo;
};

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
  const std::vector<CorreoDescartado>& defectuosos() const { return defectuosos_; }

  // The word files seen, in name order.
  std::vector<std::string> ficheros() const;
  InformeFichero calcula(const std::string& fichero) const;

 private:
  struct Entrada {
    Envio ultimo;
    int envios = 0;
  };
  using Clave = std::pair<std::string, std::string>;  // pupil, group
  std::map<std::string, std::map<Clave, Entrada>> porFichero_;
  int leidos_ = 0, resultados_ = 0, otros_ = 0;
  std::vector<CorreoDescartado> defectuosos_;
};

// What was read, in one sentence: "3 correos leídos: 1 de resultados, 1 de
// otro asunto (no se usa) y 1 que no se pudo leer." (singular where a count is 1).
std::string resumenLectura(const Informe& informe);

// informe.html: one self-contained page in Spanish, charts as inline SVG, no scripts.
std::string paginaInforme(const InformeFichero& f);
// informe.csv: the class table (UTF-8 with BOM, ';').
std::string tablaInforme(const InformeFichero& f);
// index.html: the word files with links to their pages, and what was left out.
std::string indiceInforme(const Informe& informe, const std::vector<std::pair<std::string, std::string>>& enlaces);

// A folder name for a word file's report (safe characters only).
std::string carpetaFichero(std::string_view fichero);

}  // namespace telvio
