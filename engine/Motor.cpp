/*
 * Runs a word-analysis exercise by answering the events of a window. A chosen file is read by
 * leePalabras and copied into e_, the exercise state that the handlers share; choosing a word
 * empties the answer fields, leaving a field stores its answer, and correcting compares the stored
 * answers with the solutions and adds to the counters. Statistics, rating and the results message
 * are derived from those counters. Words and categories are numbered from 1, so 0 is free to mean
 * that no word is chosen.
 */
#include "Motor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "FormatoResultados.h"

namespace telvio {

namespace textos {

namespace {
// n must not be negative: the cast would turn -1 into the largest size_t and the string could not
// be built.
std::string blancos(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
constexpr const char* kFirma = "  Telvio - Drelmont   ";
}  // namespace

// One string whose lines are separated by '\r'. The opening "\xA1" is a literal of its own because
// a hex escape takes in as many hex digits as follow, and the 'A' of "Analiza" is one.
std::string avisoCorreo() {
  return blancos(48) + "\r" + blancos(12) +
         "\xA1"
         "Analiza todas las palabras" +
         blancos(9) + "\r" + blancos(13) + "y escribe tus datos de grupo" + blancos(7) + "\r" + blancos(11) +
         "antes de enviar los resultados!" + blancos(6) + "\r" + blancos(9) + std::string(27, '*') +
         blancos(1) + "\r" + kFirma;
}

std::string correoEnviado() {
  return blancos(50) + "\r" + blancos(9) + "\xA1LOS RESULTADOS SE HAN ENVIADO!" + blancos(8) + "\r" +
         blancos(9) + std::string(30, '*') + blancos(9) + "\r" + kFirma;
}

}  // namespace textos

namespace {

constexpr const char* kSinCliente = "No hay ning\xFAn cliente de correo disponible.";

struct Calificacion {
  Control dibujo;
  const char* texto;
};
// "\xA1" stands apart from the text for the same reason as in avisoCorreo: 'B' is a hex digit.
// kRegular needs no such split, since 'N' is not.
constexpr Calificacion kMal{Control::mal,
                            "\xA1"
                            "BUF... !"};
constexpr Calificacion kRegular{Control::regular, "\xA1NO EST\xC1 MAL... !"};
constexpr Calificacion kMuyBien{Control::muybien,
                                "\xA1"
                                "FENOMENAL... !"};
constexpr Calificacion kBien{Control::bien,
                             "\xA1"
                             "BIEN POR AHORA... !"};

// "a/b.txt" gives "b.txt"; a path without '/' comes back whole, and one ending in '/' gives an
// empty name.
std::string nombreSinCarpeta(const std::string& ruta) {
  const std::size_t barra = ruta.find_last_of('/');
  return barra == std::string::npos ? ruta : ruta.substr(barra + 1);
}

// unique_ptr calls its deleter only for a non-null pointer, so fclose does not receive null when
// the open failed.
struct CierraFichero {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// `correo` may be null, and the mail handlers test for it. The engine does not own the client, and
// its destructor still calls it, so a client passed here must outlive the engine.
Motor::Motor(Ventana& ventana, ClienteCorreo* correo, std::string carpetaInicial)
    : v_(ventana), correo_(correo), carpetaInicial_(std::move(carpetaInicial)) {
  if (correo_) correo_->ponObservador(this);
}

Motor::~Motor() {
  if (correo_) correo_->ponObservador(nullptr);
}

// Turns any index outside 1..MaxPalabras into 0, so callers can use the result as a table index
// after one test.
int Motor::PalabraActual() {
  const int i = v_.respIndexPanel();
  return i >= 1 && i <= Ejercicio::MaxPalabras ? i : 0;
}

void Motor::FormCreate() {
  // Must come before the load: after a bad key, cargaFichero looks at the totals to decide whether
  // the program ends.
  e_.reiniciaContadores();
  LeeFichClick();
}

void Motor::LeeFichClick() {
  std::string carpeta = carpetaInicial_;
  if (carpeta.empty()) {
    std::error_code ec;
    // With an error_code a failure yields an empty path instead of an exception, so the dialog is
    // still shown.
    carpeta = std::filesystem::current_path(ec).string();
  }
  const auto ruta = v_.pideFichero(carpeta, textos::kFiltroFichero);
  if (!ruta) return;
  cargaFichero(*ruta);
}

// Reads the whole file into a local result before touching e_. A failed open, a failed read or a
// bad key therefore leaves the words and results already in place as they were.
void Motor::cargaFichero(const std::string& ruta) {
  errno = 0;
  std::unique_ptr<std::FILE, CierraFichero> f(abreFicheroDePalabras(ruta));
  if (!f) {
    // Copied at once, because building the message may itself change errno.
    const int e = errno;
    v_.error(utf8ACp1252(textoFalloFichero(FalloFichero::Abrir, ruta, e, RedaccionFallo::CajaFichero)));
    return;
  }
  ResultadoLectura leido;
  try {
    FuenteFichero fuente(f.get());
    // With default options reading stops at the first bad key and no events are reported.
    leido = leePalabras(fuente);
  } catch (const ErrorFuente& e) {
    v_.error(
        utf8ACp1252(textoFalloFichero(FalloFichero::Leer, ruta, e.codigo(), RedaccionFallo::CajaFichero)));
    return;
  }
  f.reset();

  if (leido.error) {
    v_.mensaje(textos::kErrorFichero, textos::kTituloMensaje);
    // Ending the program would lose the results of a pupil who has already
    // corrected words; only a run with nothing counted yet ends here.
    if (e_.TotalAciertos == 0 && e_.TotalFallos == 0) v_.termina(0);
    // leido.palabras may hold words met before the bad key; returning here keeps them out of the
    // exercise.
    return;
  }
  aplicaCarga(leido, ruta);
}

// Replaces the exercise with the words read. The reader delivers 14 at most, which is what keeps w
// within the tables.
void Motor::aplicaCarga(const ResultadoLectura& r, const std::string& ruta) {
  e_.borraDatos();
  borraCheck();
  e_.ResultadosEnviados = false;
  v_.vaciaPanel();

  e_.NumPalabras = 0;
  // Slots past the new count must not keep old words: after a file of 14, one of 5 would otherwise
  // leave names in 6 to 14.
  for (auto& p : e_.Palabras) p.clear();
  for (const PalabraCargada& p : r.palabras) {
    const int w = ++e_.NumPalabras;
    e_.Palabras[w] = p.palabra;
    e_.Resuelta[w] = false;
    // Categories count from 1 here and from 0 in the loaded word, so category 7 comes from
    // soluciones[6].
    for (int k = 1; k <= kNumCategorias; ++k) e_.Soluciones[k][w] = p.soluciones[k - 1];
    v_.anadeFila(p.palabra);
  }
  nombreFichero_ = utf8ACp1252(nombreSinCarpeta(ruta));

  v_.muestraVentana();
  v_.activaPagina(Control::TabSheet2);
  v_.muestra(Control::SelPanel1, true);
  e_.ArchivoCargado = true;
  v_.ponTexto(Control::total, std::to_string(e_.NumPalabras));
}

void Motor::borraCheck() {
  for (int n = 1; n <= Ejercicio::MaxPalabras; ++n) v_.marca(casilla(n), false);
}

// Empties the fields only; answers stored earlier for the word stay in e_.Respuestas.
void Motor::SelPanel1Change() {
  const std::string resp = v_.respPanel();
  if (resp.empty()) return;
  v_.ponTexto(Control::Frase, resp);
  if (const int w = PalabraActual(); w != 0) v_.marca(casilla(w), true);
  v_.muestra(Control::SelPanel1, false);
  for (int k = 1; k <= kNumCategorias; ++k) {
    const Control campo = campoRespuesta(k);
    v_.ponTexto(campo, "");
    v_.formatea(campo, 0, -1, kNegro, false);
  }
  v_.habilita(Control::Corregir, true);
}

void Motor::SelPanel1MouseDown() { v_.activaPagina(Control::TabSheet3); }

// An empty field returns before the store, so clearing the text does not erase an answer stored
// earlier. The length limit applies to the normalized text, since the cut comes last.
void Motor::RichEditExit(int k) {
  if (k < 1 || k > kNumCategorias) return;
  const int w = PalabraActual();
  if (w == 0) return;  // no word chosen: nothing to store
  const std::string texto = v_.leeTexto(campoRespuesta(k));
  if (texto.empty()) return;
  e_.Respuestas[k][w] = recorta(normaliza(texto), kLargoRespuesta);
}

bool Motor::RichEdit1KeyPress(Control campo, char tecla) {
  if (tecla != '\r') return false;
  v_.enfocaSiguiente(campo, true);
  return true;
}

bool Motor::RichEdit2KeyDown(Control campo, Tecla tecla) {
  if (tecla == Tecla::Otra) return false;
  v_.enfocaSiguiente(campo, tecla == Tecla::Abajo);
  return true;
}

void Motor::CorregirClick() {
  // The field being typed in still holds text that its exit has not stored.
  if (const std::optional<Control> foco = v_.controlConFoco())
    if (const int k = categoriaDeCampo(*foco)) RichEditExit(k);

  if (const int w = PalabraActual(); w != 0) {
    // A word is corrected once; a second pass would add its answers to the totals again.
    if (e_.Resuelta[w])
      v_.ponTexto(Control::Label17, textos::kYaAnalizada);
    else
      corrigePalabra(w);
  }
  // Has to follow corrigePalabra, because califica also writes Label17 and would overwrite this
  // text.
  if (e_.todasResueltas()) v_.ponTexto(Control::Label17, textos::kAbreNuevo);
  v_.habilita(Control::Corregir, false);
  v_.ponTexto(Control::resueltas, std::to_string(e_.TotResueltas()));
}

void Motor::corrigePalabra(int w) {
  e_.Resuelta[w] = true;
  for (int k = 1; k <= kNumCategorias; ++k) {
    const std::string& solucion = e_.Soluciones[k][w];
    const Control campo = campoRespuesta(k);
    const Corregida& registro = e_.Corregidas[k][w] = corrigeRespuesta(solucion, e_.Respuestas[k][w]);
    if (registro.veredicto != Veredicto::Fallo) {
      // A verdict that is neither Acierto nor Fallo is shown in green but counted nowhere, so a
      // word can add fewer than kNumCategorias results.
      if (registro.veredicto == Veredicto::Acierto) {
        ++e_.AciertosCategoria[k];
        ++e_.TotalAciertos;
      }
      v_.formatea(campo, 0, -1, kVerdeAcierto, true);
    } else {
      ++e_.TotalFallos;
      ++e_.FallosCategoria[k];
      const std::string anotado = v_.leeTexto(campo) + textos::kSeparador + solucion;
      v_.ponTexto(campo, anotado);
      // The red part starts right after the first '>' of the new text.
      const std::size_t p = anotado.find('>') + 1;
      // When there is no '>', find returns npos and the added 1 wraps to 0. A '>' at index 5 gives
      // p = 6, the first character to paint red.
      if (p > 0) {
        v_.enfoca(campo);
        v_.formatea(campo, static_cast<int>(p), -1, kRojoFallo, true);
      }
    }
  }
  v_.ponTexto(Control::Taciertos, std::to_string(e_.TotalAciertos));
  v_.ponTexto(Control::TFallos, std::to_string(e_.TotalFallos));
  v_.enfoca(Control::LeeFich);
  califica();
}

// The tests run in order and the last one that holds sets the text. With 10 right, 4 wrong gives
// kRegular (8 < 10) and 3 wrong ends on kMuyBien (9 < 10); with 5 wrong none holds and the label
// stays blank. Equal totals, 0 and 0 included, give kBien.
void Motor::califica() {
  for (const Calificacion& c : {kMal, kBien, kRegular, kMuyBien}) v_.muestra(c.dibujo, false);
  v_.ponTexto(Control::Label17, " ");
  // Widened so that 2 * f and 3 * f cannot overflow an int.
  const long long a = e_.TotalAciertos, f = e_.TotalFallos;
  auto aplica = [&](const Calificacion& c) {
    v_.muestra(c.dibujo, true);
    v_.ponTexto(Control::Label17, c.texto);
  };
  if (f > a) aplica(kMal);
  if (2 * f < a) aplica(kRegular);
  if (3 * f < a) aplica(kMuyBien);
  if (f == a) aplica(kBien);
}

void Motor::VerEstadisticaClick() {
  // mensajeResultados reads Memo1 back as the text to send, so lines from an earlier call must go
  // first.
  v_.borraLineas(Control::Memo1);
  for (int k = 1; k <= kNumCategorias; ++k) {
    try {
      const int aciertos = e_.AciertosCategoria[k], fallos = e_.FallosCategoria[k];
      const int p = porcentaje(fallos, static_cast<long long>(aciertos) + fallos);
      if (fallos > 0) v_.ponPosicion(barraFallos(k), p);
      v_.ponTexto(contadorFallos(k), std::to_string(fallos));
      v_.ponTexto(contadorAciertos(k), std::to_string(aciertos));
    } catch (...) {
      // One category's display failing must not stop the others.
    }
  }
  const long long total = static_cast<long long>(e_.TotalAciertos) + e_.TotalFallos;
  const int pa = porcentaje(e_.TotalAciertos, total);
  const int pf = porcentaje(e_.TotalFallos, total);
  v_.ponNumero(Control::LCDControl1, pa);
  v_.ponNumero(Control::LCDControl2, pf);
  try {
    v_.anadeLinea(Control::Memo1, resumenResultados(nombreFichero_, pa, pf));
  } catch (...) {
    // Memo1 then stays empty.
  }
}

void Motor::PageControl1Change() {
  v_.ponTexto(Control::Label17, "");
  if (!e_.ArchivoCargado) LeeFichClick();
  try {
    if (v_.paginaActiva() == Control::TabSheet2) {
      v_.muestra(Control::SelPanel1, true);
      if (e_.TotalAciertos > 0 || e_.TotalFallos > 0) VerEstadisticaClick();
    }
  } catch (...) {
    // The page shows what it can.
  }
}

void Motor::BitBtn1Click(const std::string& alumno, const std::string& curso) {
  // An empty value keeps the one given before. CorreoClick insists on the name but not on the
  // course.
  if (!alumno.empty()) e_.NombreAlumno = recorta(alumno, kLargoLinea);
  if (!curso.empty()) e_.CursoAlumno = recorta(curso, kLargoLinea);
}

void Motor::CorreoClick() {
  if (e_.ResultadosEnviados) return;
  if (!e_.todasResueltas() || e_.NombreAlumno.empty()) {
    v_.mensaje(textos::avisoCorreo(), textos::kTituloAviso);
    return;
  }
  const MensajeCorreo m = mensajeResultados();
  if (!correo_) {
    v_.error(kSinCliente);
    return;
  }
  // Whatever happens, the connection is closed after the attempt.
  auto cierra = [this] {
    try {
      correo_->desconecta();
    } catch (...) {
      // A failed goodbye changes nothing: either the server has taken the
      // message or the attempt's own error is the one to report.
    }
  };
  try {
    // Connecting is inside the try as well, so a connection that fails halfway is also closed.
    correo_->conecta();
    correo_->envia(m);
  } catch (const std::exception& e) {
    cierra();
    // Nothing is lost when the mail cannot go: the pupil may take it as a file.
    if (v_.errorEnvio(e.what())) guardaResultados();
    return;
  }
  cierra();
  // Reached only when connecting and sending both succeeded. Saving to a file does not set the
  // flag, so mailing can be tried again; loading another file clears it.
  e_.ResultadosEnviados = true;
  v_.mensaje(textos::correoEnviado(), textos::kTituloEnviado);
}

MensajeCorreo Motor::mensajeResultados() {
  // Must run first: it refreshes Memo1, which is read back just below.
  VerEstadisticaClick();
  return {std::string(kPrefijoAsunto),
          lineaResultados(e_.NombreAlumno, e_.CursoAlumno, v_.leeTexto(Control::Memo1)), e_, nombreFichero_};
}

// Needs the mail client even without a connection, since the client writes the file. Returns true
// only once it is written; a cancelled dialog gives false with no message.
bool Motor::guardaResultados() {
  if (!correo_) {
    v_.error(kSinCliente);
    return false;
  }
  const MensajeCorreo m = mensajeResultados();
  const auto ruta = v_.pideFicheroResultados(nombreResultados(nombreFichero_, e_.NombreAlumno, ".eml"));
  if (!ruta) return false;
  try {
    correo_->guarda(m, *ruta);
  } catch (const std::exception& e) {
    v_.error(e.what());
    return false;
  }
  v_.mensaje("Los resultados se han guardado en el archivo \xAB" + utf8ACp1252(*ruta) +
                 "\xBB. Entr\xE9gaselo a tu profesor o profesora en una memoria USB o en una carpeta "
                 "compartida.",
             textos::kTituloMensaje);
  return true;
}

// Status lines go to Memo2 and Memo3, apart from Memo1, whose text becomes part of the results.
void Motor::IdSMTP1Status(const std::string& texto) { v_.anadeLinea(Control::Memo2, texto); }

void Motor::IdSSLIOHandlerSocket1StatusInfo(const std::string& texto) {
  v_.anadeLinea(Control::Memo3, "idSSL:  " + texto);
}

}  // namespace telvio
