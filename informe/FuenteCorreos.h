#pragma once
// Where the results mails come from: a local mbox file, a Maildir folder, .eml
// files (one, or a folder of them), or the teacher's mailbox over IMAPS
// (BuzonImap.h). Each source hands out one raw mail at a time, so the report
// never holds more than one mail in memory.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Informe.h"

namespace telvio {

class FuenteCorreos {
 public:
  virtual ~FuenteCorreos() = default;
  // How many mails there are, when known beforehand (0 otherwise).
  virtual std::size_t total() const = 0;
  // The next mail into `crudo`; false when there are no more. Throws
  // std::runtime_error (Spanish, UTF-8) when the source cannot be read.
  virtual bool siguiente(std::string& crudo) = 0;
  // The next mail as the report reads it; by default the next raw mail read.
  // A source that remembers mails it read before (BuzonImap with a cache)
  // hands them out here without reading them again.
  virtual bool siguienteLeido(CorreoInterpretado& correo) {
    std::string crudo;
    if (!siguiente(crudo)) return false;
    correo = interpretaCorreo(crudo);
    correo.origen = origen();
    return true;
  }
  // Where the mail last handed out is, in words that let the teacher find it
  // ("el archivo /home/…/3.eml"); empty when the source cannot say.
  virtual std::string origen() const { return {}; }
  // Mails the source already knows are not results mails (a server-side
  // search left them out); they count as other mails.
  virtual std::size_t saltados() const { return 0; }
};

// A local source by its path: a Maildir folder (it has cur/ or new/), a folder
// of .eml files, one .eml file, or an mbox file. Throws std::runtime_error
// with the reason when the path is none of them or cannot be read.
std::unique_ptr<FuenteCorreos> abreFuenteLocal(const std::string& ruta);

// A folder abreFuenteLocal reads as a whole: a Maildir or a folder holding
// .eml files. A file dialog takes such a folder as chosen instead of entering it.
bool esCarpetaCorreos(const std::string& ruta);

// Feeds every mail of the source into the report. `progreso(leidos, total)` is
// called after each mail; when it returns false the reading stops and this
// returns false.
// The whole of the file at `ruta` into `datos`; false when it cannot be opened.
bool leeFichero(const std::string& ruta, std::string& datos);

bool leeFuente(FuenteCorreos& fuente, Informe& informe,
               const std::function<bool(std::size_t, std::size_t)>& progreso = {});

}  // namespace telvio
