#pragma once
// The results format: what the pupil's program puts into a results mail and
// the class report reads back out of it. The subject's beginning, the results
// line, the answers' attachment (its name, its columns and its CSV dialect):
// each written and read here, side by side, so that the writer and the reader
// cannot drift apart. Plain C++ without Qt, since the exercise engine writes
// the results line with it.
//
// The functions take and give texts in whichever one encoding the caller
// works in (the engine's Windows-1252, the mail's UTF-8): every mark of the
// format is plain ASCII. The attachment is UTF-8 throughout.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvio {

// The subject: this fixed beginning (its final blank included), then the
// moment of sending, which the mail client adds.
inline constexpr std::string_view kPrefijoAsunto = "Ejercicios de morfemas ";

// The results line, the one line of the mail's text:
// "nombre, grupo  fichero = Aciertos: N% Fallos:N%". The statistics page shows
// its second half, the summary.
inline constexpr std::string_view kFormaLineaResultados = "nombre, grupo  fichero = Aciertos: N% Fallos:N%";

// "palabras1.txt = Aciertos: 38% Fallos:62%".
std::string resumenResultados(std::string_view fichero, int pa, int pf);
// "Ana Pérez, 6º B  " followed by `resumen` as it stands (the summary, and
// whatever line break the caller's copy of it carries).
std::string lineaResultados(std::string_view alumno, std::string_view grupo, std::string_view resumen);

struct LineaResultados {
  std::string alumno, grupo, fichero;
  int pa = 0, pf = 0;  // 0..100
};

// The results line read back; blanks and line ends after it are ignored.
// Nothing when the line is not of that form (or a percentage is over 100).
// A name may hold ", " ("Núñez Gil, Lucía") and a name or a group double
// blanks: the group is what lies between the last ", " and the last two
// blanks before the file's name. A comma in the group or two blanks in the
// file's name cannot be told apart from the marks; the attachment, which
// gives each in a column of its own, settles those.
std::optional<LineaResultados> leeLineaResultados(std::string_view linea);

// The answers' attachment: "resultados-<fichero>-<alumno>.csv", from the word
// file's and the pupil's names (Windows-1252), in safe characters only.
std::string nombreAdjunto(std::string_view fichero, std::string_view alumno);
// The same for the mail file a pupil saves to hand in (".eml").
std::string nombreResultados(std::string_view fichero, std::string_view alumno, std::string_view extension);
// The word file's part of those names: its name without extension, in safe
// characters ("palabras" when nothing is left). Windows-1252.
std::string parteFicheroResultados(std::string_view fichero);
// Its type as the mail declares it.
inline constexpr std::string_view kTipoAdjunto = "text/csv; charset=UTF-8";
// Whether a part of a mail is the answers' attachment, by its type (without
// parameters) or its name.
bool esAdjuntoResultados(std::string_view tipo, std::string_view nombre);

// Column titles of the attachment, in order (UTF-8).
inline constexpr std::array<std::string_view, 9> kColumnasCsv{"Alumno",
                                                              "Grupo",
                                                              "Fichero",
                                                              "Fecha",
                                                              "Palabra",
                                                              "Categoría",
                                                              "Respuesta esperada",
                                                              "Respuesta del alumno",
                                                              "Acierto"};
// Where each column stands in a row.
enum ColumnaCsv : std::size_t {
  kCsvAlumno,
  kCsvGrupo,
  kCsvFichero,
  kCsvFecha,
  kCsvPalabra,
  kCsvCategoria,
  kCsvEsperada,
  kCsvRespuesta,
  kCsvAcierto,
};
static_assert(kColumnasCsv.size() == kCsvAcierto + 1);

// The Fecha column: the moment of sending on the pupil's clock,
// "2026-12-15 10:31:05".
struct FechaCsv {
  int anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
};
std::string textoFechaCsv(const FechaCsv& f);
// Read back down to the minute (the seconds may be missing); nothing when
// the text does not start with that form.
std::optional<FechaCsv> leeFechaCsv(std::string_view texto);

// The Categoría column: a category (1..7) named by its key as word files
// write it, in UTF-8 ("GÉNERO"); and back, 0 for a name that is none.
const std::string& categoriaCsv(int categoria);
int numeroCategoriaCsv(std::string_view nombre);

// The Acierto column.
inline constexpr std::string_view kAciertoSi = "sí";
inline constexpr std::string_view kAciertoNo = "no";

// The CSV dialect of the attachment, and of the report's own table: UTF-8
// with a byte-order mark, ';' between fields, CR LF line ends, fields quoted
// where a spreadsheet would misread them.
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";
inline constexpr char kSeparadorCsv = ';';
inline constexpr std::string_view kFinFilaCsv = "\r\n";

// One field as written in the file: quoted when it holds ';', '"', a line
// break or blanks at either end; a leading apostrophe keeps a spreadsheet
// from taking text that starts like a formula for one.
std::string campoCsv(std::string_view utf8);
// A whole row: its fields written by campoCsv, the separator between them,
// the line end after them, appended to `salida`.
void anadeFilaCsv(std::string& salida, const std::vector<std::string_view>& campos);

// The inverse: the rows of a CSV text (BOM optional, CR LF or bare LF), each
// split into its fields with quotes and the formula guard undone. False when
// the text is not well formed (a quote left open, a stray quote inside a
// quoted field).
bool leeCsv(std::string_view texto, std::vector<std::vector<std::string>>& filas);

}  // namespace telvio
