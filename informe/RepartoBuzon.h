#pragma once
// The mailbox's mails handed out in mailbox order, batch after batch as
// LotesImap fetches them. Without a cache, as fetched. With one, as the
// report reads them: what the cache has as it is, the rest read and kept in
// the cache too; each batch is read on a second thread while the connection
// fetches the next, since on a school year of mail reading the mails costs
// as much as fetching them.

#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "CacheBuzon.h"
#include "SesionImap.h"

namespace telvio {

class RepartoBuzon {
 public:
  // `cache` may be null; it outlives this.
  RepartoBuzon(imap::LotesImap& lotes, CacheBuzon* cache);
  ~RepartoBuzon();

  // False once every mail has been handed out. Without a cache only.
  bool siguiente(std::string& crudo);
  // `uid`, when given, receives the mail's UID in the folder.
  bool siguienteLeido(CorreoInterpretado& correo, unsigned long* uid = nullptr);

 private:
  class LoteLeyendose;
  struct Pendiente {
    std::string crudo;
    std::optional<CorreoInterpretado> leido;
    unsigned long uid = 0;
  };
  bool hayPendientes();
  void reparte(imap::Lote& l);
  void reparte(const std::vector<unsigned long>& lote, std::map<unsigned long, CorreoInterpretado> leidos);

  imap::LotesImap& lotes_;
  CacheBuzon* cache_;
  std::deque<Pendiente> pendientes_;
  std::unique_ptr<LoteLeyendose> leyendose_;
  // The cache is written on a thread of its own once the last mail is out,
  // while the report is written; a reading ends only when it is.
  std::future<void> guardado_;
  bool guardada_ = false;
};

}  // namespace telvio
