/*
 * Keeps a queue of mails that hayPendientes refills and siguiente or siguienteLeido empties from
 * the front. With a cache, one batch is read in leyendose_ while lotes_ fetches the next, and its
 * mails join the queue only when the whole batch is read. The queue, lotes_ and the calls on the
 * cache stay with the caller's thread, except the final saving.
 */
#include "RepartoBuzon.h"

#include <atomic>
#include <map>
#include <vector>

namespace telvio {

// A fetched batch being read on a second thread while the connection fetches
// the next one. When the next batch is in first, the connection's thread
// reads alongside, taking the mails not yet begun.
class RepartoBuzon::LoteLeyendose {
 public:
  // The thread starts last, once the mails are in place and leidos_ has its full size: two threads
  // write into it, so it must not grow afterwards.
  explicit LoteLeyendose(imap::Lote l) : uids(std::move(l.uids)) {
    for (auto& [u, crudo] : l.traidos) {
      deUid_.push_back(u);
      crudos_.push_back(std::move(crudo));
    }
    leidos_.resize(crudos_.size());
    hilo_ = std::async(std::launch::async, [this] { lee(); });
  }
  // The second thread never outlives the batch it reads.
  ~LoteLeyendose() {
    if (hilo_.valid()) hilo_.wait();
  }
  // Call once, since it empties the results. This thread first helps with the mails left, then get
  // waits for the other's last one and passes on its exception.
  std::map<unsigned long, CorreoInterpretado> termina() {
    lee();
    hilo_.get();
    std::map<unsigned long, CorreoInterpretado> r;
    for (std::size_t i = 0; i < leidos_.size(); ++i) r.emplace(deUid_[i], std::move(leidos_[i]));
    return r;
  }
  const std::vector<unsigned long> uids;

 private:
  void lee() {
    // The atomic counter gives each index to one thread only. It may run past the end: with 3
    // mails both threads stop on 3 and 4.
    for (std::size_t i; (i = siguiente_++) < crudos_.size();) leidos_[i] = interpretaCorreo(crudos_[i]);
  }
  std::vector<unsigned long> deUid_;
  std::vector<std::string> crudos_;
  std::vector<CorreoInterpretado> leidos_;  // each written by the thread that took its mail
  std::atomic<std::size_t> siguiente_{0};
  std::future<void> hilo_;
};

RepartoBuzon::RepartoBuzon(imap::LotesImap& lotes, CacheBuzon* cache) : lotes_(lotes), cache_(cache) {}

RepartoBuzon::~RepartoBuzon() {
  leyendose_.reset();
  if (guardado_.valid()) guardado_.wait();
}

// A mail deleted meanwhile is simply not there.
void RepartoBuzon::reparte(imap::Lote& l) {
  for (unsigned long u : l.uids) {
    if (const auto it = l.traidos.find(u); it != l.traidos.end())
      pendientes_.push_back({std::move(it->second), std::nullopt, u});
  }
}

void RepartoBuzon::reparte(const std::vector<unsigned long>& lote,
                           std::map<unsigned long, CorreoInterpretado> leidos) {
  // Following the batch's UIDs, not the map, keeps the mailbox order between cached and new mails.
  for (unsigned long u : lote) {
    if (const CorreoInterpretado* c = cache_->busca(u)) {
      pendientes_.push_back({{}, *c, u});
    } else if (const auto it = leidos.find(u); it != leidos.end()) {
      // Must come before the move below, which empties the mail.
      cache_->anade(u, it->second);
      pendientes_.push_back({{}, std::move(it->second), u});
    }
  }
}

bool RepartoBuzon::hayPendientes() {
  // A loop, because a batch whose mails were all deleted adds nothing to the queue.
  while (pendientes_.empty()) {
    if (!cache_) {
      std::optional<imap::Lote> l = lotes_.siguiente();
      if (!l) return false;
      reparte(*l);
      continue;
    }
    if (!leyendose_) {
      std::optional<imap::Lote> l = lotes_.siguiente();
      if (!l) {
        // Later calls get here again after the end; the flag keeps the cache from being saved
        // twice.
        if (!guardada_) {
          guardada_ = true;
          guardado_ = std::async(std::launch::async, [c = cache_] { c->guarda(); });
        }
        return false;
      }
      leyendose_ = std::make_unique<LoteLeyendose>(std::move(*l));
    }
    // Fetching before termina is what makes the two overlap. With batches A and B, B is fetched
    // while A is read, then A is handed out and B starts being read.
    std::optional<imap::Lote> proximo = lotes_.siguiente();
    reparte(leyendose_->uids, leyendose_->termina());
    leyendose_.reset();
    if (proximo) leyendose_ = std::make_unique<LoteLeyendose>(std::move(*proximo));
  }
  return true;
}

bool RepartoBuzon::siguiente(std::string& crudo) {
  if (!hayPendientes()) return false;
  crudo = std::move(pendientes_.front().crudo);
  pendientes_.pop_front();
  return true;
}

bool RepartoBuzon::siguienteLeido(CorreoInterpretado& correo, unsigned long* uid) {
  if (!hayPendientes()) return false;
  auto& p = pendientes_.front();
  // With a cache the mail was already read; without one it is read here, on the caller's thread.
  correo = p.leido ? std::move(*p.leido) : interpretaCorreo(p.crudo);
  if (uid) *uid = p.uid;
  pendientes_.pop_front();
  return true;
}

}  // namespace telvio
