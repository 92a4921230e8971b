#pragma once
// A small cache of the mails already read from a mailbox: for each UID, what
// the report takes from the mail (never the mail itself). One file per server,
// user and folder under $XDG_CACHE_HOME/telvio/ (~/.cache/telvio/), readable
// by its owner alone, valid for one UIDVALIDITY. A file that is damaged, cut
// short or of another UIDVALIDITY is ignored and written anew: the cache only
// saves time, never changes a figure.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Informe.h"

namespace telvio {

// $XDG_CACHE_HOME/telvio, or ~/.cache/telvio.
std::string carpetaCacheUsuario();

// Writes `texto` as the file `ruta` of the cache folder `carpeta`: the folder
// made and kept 0700, the file written beside and renamed over, readable by
// its owner alone. A cache that cannot be written only costs time next run:
// no error.
void guardaEnCache(const std::string& carpeta, const std::string& ruta, std::string_view texto);

class CacheBuzon {
 public:
  CacheBuzon(std::string carpeta, std::string host, int puerto, std::string usuario, std::string buzon);

  // Reads the file; keeps its entries only when it is whole and of this
  // mailbox and `uidValidity`. Returns how many it kept.
  std::size_t carga(unsigned long uidValidity);
  // Reads and checks the file ahead, on any thread, while the connection is
  // made; carga() then only compares the UIDVALIDITY.
  void leeDeAntemano();
  const CorreoInterpretado* busca(unsigned long uid) const;
  void anade(unsigned long uid, CorreoInterpretado c);
  // Keeps only the UIDs `sigue` returns true for (mails deleted meanwhile go).
  template <class F>
  void conserva(F sigue) {
    if (std::erase_if(entradas_, [&](const auto& e) { return !sigue(e.first); }) > 0) cambiada_ = true;
  }
  // Writes the file (0600, in a 0700 folder), beside and renamed over, when
  // anything changed since it was read. A cache that cannot be written only
  // costs time next run: no error.
  void guarda();
  std::string ruta() const { return ruta_; }

  // The file's text and its reading back, for the tests.
  std::string texto() const;
  bool leeTexto(std::string_view texto, unsigned long uidValidity);

 private:
  std::string carpeta_, host_, usuario_, buzon_, ruta_;
  int puerto_;
  unsigned long uidValidity_ = 0;
  bool cambiada_ = false;
  std::map<unsigned long, CorreoInterpretado> entradas_;
  // What leeDeAntemano() read: whether the file was whole and of this
  // mailbox, its UIDVALIDITY and its entries.
  struct Adelanto {
    bool valido = false;
    unsigned long uidValidity = 0;
    std::map<unsigned long, CorreoInterpretado> entradas;
  };
  std::optional<Adelanto> adelanto_;
  Adelanto interpreta(std::string_view texto) const;
  // Keeps what was read when it is of `uidValidity`; true then.
  bool acepta(Adelanto a, unsigned long uidValidity);
};

}  // namespace telvio
