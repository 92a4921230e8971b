#include "BuzonImap.h"

#include <future>
#include <optional>
#include <set>
#include <stdexcept>

#include "AccesoBuzon.h"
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

const char* nombreProveedor(ProveedorOAuth p) {
  switch (p) {
    case ProveedorOAuth::Microsoft:
      return "Microsoft";
    case ProveedorOAuth::Google:
      return "Google";
    case ProveedorOAuth::Otro:
      break;
  }
  return "su proveedor";
}

// Signs in with the access token, inside the TLS the connection already has.
// A refused token is renewed and tried once
// more, on the same connection: the server may hold it expired before the
// time the provider gave it (a clock ahead), or it was revoked meanwhile.
void entraConToken(imap::SesionImap& sesion, const AjustesBuzon& a, AccesoOAuth& acceso, std::string token,
                   const std::atomic<bool>& cancelado) {
  const std::optional<imap::EntradaToken> entrada = imap::entradaToken(sesion.capacidades());
  if (!entrada) {
    throw imap::FalloImap("el servidor " + a.host +
                          " no admite el inicio de sesión con OAuth 2.0 (no ofrece AUTH=XOAUTH2 ni "
                          "AUTH=OAUTHBEARER). Pregunte al administrador del correo del centro cómo se "
                          "entra en ese servidor, o escriba Autenticacion=contrasena con su Password en la "
                          "sección [buzon] del archivo " +
                          ficheroAjustesPropio().toStdString());
  }
  for (int intento = 0;; ++intento) {
    try {
      sesion.autenticaConToken(*entrada, a.usuario, a.host, a.puerto, token);
      return;
    } catch (const imap::TokenRechazado& e) {
      if (intento == 0) {
        acceso.rechazado();
        token = acceso.token(cancelado);
        continue;
      }
      acceso.descarta();
      throw imap::FalloImap(
          "el servidor " + a.host + " no aceptó el permiso que " +
          nombreProveedor(acceso.cuenta().proveedor) + " dio a Telvio para el buzón " + a.usuario + " (" +
          e.what() + "). Puede que iniciara sesión con otra cuenta distinta de " + a.usuario +
          ", o que el administrador del centro no haya permitido a la aplicación leer el correo por IMAP. "
          "La próxima vez que lea el buzón se le pedirá que inicie sesión: hágalo con la cuenta " +
          a.usuario);
    }
  }
}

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
                     const std::string& carpetaCache, AccesoOAuth* acceso)
    : c_(std::make_unique<Conexion>()) {
  if (!TransferenciaCurl::iniciaLibcurl())
    throw std::runtime_error(std::string(kPrefijo) + "no se pudo iniciar libcurl.");
  c_->ajustes = std::move(ajustes);
  const AjustesBuzon& a = c_->ajustes;
  const bool conToken = a.autenticacion == Autenticacion::OAuth2;
  if (conToken && !acceso) throw std::logic_error("BuzonImap: Autenticacion=oauth2 sin acceso");
  const std::atomic<bool> nuncaCancelado{false};
  const std::atomic<bool>& cancelar = cancelado ? *cancelado : nuncaCancelado;
  // The token first: a sign-in in the browser may take the teacher minutes,
  // longer than a server waits for a connection to sign in.
  std::string token;
  if (conToken) token = acceso->token(cancelar);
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
    if (conToken) entraConToken(*c_->sesion, a, *acceso, std::move(token), cancelar);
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
