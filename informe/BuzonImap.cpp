#include "BuzonImap.h"

#include <future>
#include <set>
#include <stdexcept>

#include "CacheBuzon.h"
#include "Informe.h"
#include "RepartoBuzon.h"
#include "SesionImap.h"
#include "Texto.h"
#include "TransferenciaCurl.h"
#include "TransporteImap.h"

namespace telvio {

namespace {

constexpr const char* kPrefijo = "No se pudo leer el buzón: ";
constexpr const char* kNadaLeido = "no se ha leído ningún correo";

}  // namespace

// The teacher reads these, in "usted", and mends the settings in her own file.
const FrasesLector kFrasesProfesor{
    "Compruebe que el ordenador tiene conexión a internet", "Inténtelo de nuevo dentro de un rato",
    "Compruebe la conexión a internet e inténtelo de nuevo dentro de un rato", "Inténtelo de nuevo.",
    "Puede que el mensaje haya llegado: compruebe si se ha recibido antes de enviarlo otra vez."};

DestinoFallo destinoProfesor(const AjustesBuzon& a) {
  const std::string fichero = ficheroAjustesPropio().toStdString();
  return {kPrefijo,
          a.host,
          a.puerto,
          [fichero](const std::string& ajustes) {
            return "revise " + ajustes + " en la sección [buzon] del archivo " + fichero + ".";
          },
          kNadaLeido,
          "",  // IMAPS only: no setting chooses STARTTLS
          kFrasesProfesor};
}

// The pieces of a reading, in the order they are made (and undone in reverse).
struct BuzonImap::Conexion {
  AjustesBuzon ajustes;
  std::unique_ptr<TransporteImap> transporte;
  std::unique_ptr<imap::SesionImap> sesion;
  imap::Carpeta carpeta;
  std::unique_ptr<CacheBuzon> cache;
  std::unique_ptr<imap::LotesImap> lotes;
  std::unique_ptr<RepartoBuzon> reparto;

  // The session's reasons as the teacher reads them, the password never among them.
  template <class F>
  auto conMotivo(F f) -> decltype(f()) {
    try {
      return f();
    } catch (const imap::FalloImap& e) {
      throw std::runtime_error(ocultaSecreto(kPrefijo + std::string(e.what()) + ".", ajustes.password));
    }
  }

  ~Conexion() {
    reparto.reset();
    if (sesion) sesion->despide();
  }
};

BuzonImap::BuzonImap(AjustesBuzon ajustes, const std::atomic<bool>* cancelado,
                     const std::string& carpetaCache)
    : c_(std::make_unique<Conexion>()) {
  if (!TransferenciaCurl::iniciaLibcurl())
    throw std::runtime_error(std::string(kPrefijo) + "no se pudo iniciar libcurl.");
  c_->ajustes = std::move(ajustes);
  const AjustesBuzon& a = c_->ajustes;
  // The cache file is read while the connection is made.
  std::unique_ptr<CacheBuzon> cache;
  std::future<void> lectura;
  if (!carpetaCache.empty()) {
    cache = std::make_unique<CacheBuzon>(carpetaCache, a.host, a.puerto, a.usuario, a.carpeta);
    lectura = std::async(std::launch::async, [c = cache.get()] { c->leeDeAntemano(); });
  }
  c_->conMotivo([&] {
    c_->transporte = std::make_unique<TransporteImap>(a, cancelado);
    c_->sesion = std::make_unique<imap::SesionImap>(*c_->transporte);
    const std::string prefijo(kPrefijoAsunto.substr(0, kPrefijoAsunto.size() - 1));
    c_->carpeta = c_->sesion->abre(a.carpeta, prefijo);
  });
  // Without a UIDVALIDITY, UIDs may not name the same mails next time: no cache.
  if (cache && c_->carpeta.uidValidity != 0) {
    lectura.get();
    cache->carga(c_->carpeta.uidValidity);
    const std::set<unsigned long> presentes(c_->carpeta.uids.begin(), c_->carpeta.uids.end());
    cache->conserva([&](unsigned long u) { return presentes.count(u) > 0; });
    c_->cache = std::move(cache);
  }
  std::function<bool(unsigned long)> falta;
  if (CacheBuzon* c = c_->cache.get()) falta = [c](unsigned long u) { return c->busca(u) == nullptr; };
  c_->lotes = std::make_unique<imap::LotesImap>(*c_->sesion, c_->carpeta.uids, std::move(falta));
  c_->reparto = std::make_unique<RepartoBuzon>(*c_->lotes, c_->cache.get());
}

BuzonImap::~BuzonImap() = default;

std::size_t BuzonImap::total() const { return c_->carpeta.uids.size(); }

std::size_t BuzonImap::saltados() const {
  return c_->carpeta.todos - std::min(c_->carpeta.todos, c_->carpeta.uids.size());
}

bool BuzonImap::siguiente(std::string& crudo) {
  if (c_->cache) throw std::logic_error("BuzonImap: con caché, los correos se leen con siguienteLeido");
  return c_->conMotivo([&] { return c_->reparto->siguiente(crudo); });
}

bool BuzonImap::siguienteLeido(CorreoInterpretado& correo) {
  unsigned long uid = 0;
  if (!c_->conMotivo([&] { return c_->reparto->siguienteLeido(correo, &uid); })) return false;
  // Where the teacher finds it again, should it be one the report cannot read.
  const AjustesBuzon& a = c_->ajustes;
  correo.origen = "el correo con UID " + std::to_string(uid) + " de la carpeta " + a.carpeta + " (buzón de " +
                  a.usuario + " en " + a.host + ")";
  return true;
}

std::size_t BuzonImap::descargados() const { return c_->sesion->descargados(); }

}  // namespace telvio
