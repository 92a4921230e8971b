#include "RespuestaImap.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace telvio::imap {

namespace {

// Received bytes already taken are dropped only now and then, so that taking
// a mail out of a large answer does not move the rest of it each time.
constexpr std::size_t kDescarte = 64 * 1024;
// Lists nest no deeper in any server's answer; a deeper one is not IMAP.
constexpr int kProfundidad = 32;
// An IMAP number is at most 2^32 - 1, a literal's length too.
constexpr unsigned long kMayorNumero = 4294967295UL;

char mayuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string enMayusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = mayuscula(c);
  return r;
}

bool igualSinCaja(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return mayuscula(x) == mayuscula(y); });
}

bool esEstado(std::string_view nombre) {
  for (std::string_view e : {"OK", "NO", "BAD", "BYE", "PREAUTH"})
    if (igualSinCaja(nombre, e)) return true;
  return false;
}

}  // namespace

std::optional<unsigned long> numeroImap(std::string_view s) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  unsigned long long n = 0;
  std::from_chars(s.data(), s.data() + s.size(), n);
  if (n > kMayorNumero) return std::nullopt;
  return static_cast<unsigned long>(n);
}

namespace {

// Whether a response that begins with `linea` may carry literals: a status
// response's text is free, and "{5}" at its end is just text.
bool admiteLiterales(std::string_view linea) {
  if (!linea.starts_with("* ")) return false;  // tagged, "+" or not IMAP
  linea.remove_prefix(2);
  return !esEstado(linea.substr(0, linea.find(' ')));
}

// The length of the literal that `linea` announces at its end ("{n}", "{n+}",
// "~{n}"), and where its announcement begins.
std::optional<std::pair<std::size_t, std::size_t>> literalAlFinal(std::string_view linea) {
  if (!linea.ends_with('}')) return std::nullopt;
  const std::size_t abre = linea.rfind('{');
  if (abre == std::string_view::npos) return std::nullopt;
  std::string_view cifras = linea.substr(abre + 1, linea.size() - abre - 2);
  if (cifras.ends_with('+')) cifras.remove_suffix(1);
  const auto n = numeroImap(cifras);
  if (!n) return std::nullopt;
  const std::size_t marca = abre > 0 && linea[abre - 1] == '~' ? abre - 1 : abre;
  return std::pair{static_cast<std::size_t>(*n), marca};
}

// One whole response taken apart. Nothing here reads past the next literal's
// announcement except by taking that literal whole, so no byte of a literal
// is ever read as a response's own text.
class Analisis {
 public:
  Analisis(std::string_view s, const std::vector<TramoLiteral>& literales) : s_(s), literales_(literales) {}

  void lee(Respuesta& r) {
    if (s_.starts_with('+')) {
      r.tipo = Respuesta::Tipo::Continuacion;
      p_ = 1;
      espacio();
      r.texto = resto();
      return;
    }
    if (s_.starts_with("* ")) {
      r.tipo = Respuesta::Tipo::SinEtiqueta;
      p_ = 2;
      std::string_view primera = palabra();
      if (const auto n = numeroImap(primera)) {
        r.numero = n;
        if (!espacio()) return noEntendida(r);
        primera = palabra();
      }
      r.nombre = enMayusculas(primera);
      if (r.nombre.empty()) return noEntendida(r);
      if (r.nombre == "FETCH") {
        if (!r.numero || !espacio() || !fetch(r)) return noEntendida(r);
      } else if (r.nombre == "SEARCH") {
        busqueda(r);
      } else if (esEstado(r.nombre)) {
        if (!textoDeEstado(r)) return noEntendida(r);
      } else {
        espacio();
        r.texto = resto();
      }
      return;
    }
    r.tipo = Respuesta::Tipo::Etiquetada;
    r.etiqueta = palabra();
    if (r.etiqueta.empty() || !espacio()) return noEntendida(r);
    r.nombre = enMayusculas(palabra());
    if (!esEstado(r.nombre) || r.nombre == "BYE" || r.nombre == "PREAUTH") r.entendida = false;
    if (!textoDeEstado(r)) return noEntendida(r);
  }

 private:
  // What was read of it so far is not to be taken for data.
  void noEntendida(Respuesta& r) {
    r.entendida = false;
    r.datos.clear();
    r.numeros.clear();
  }

  // Where plain text must stop: the next literal's announcement, or the end.
  std::size_t limite() const { return k_ < literales_.size() ? literales_[k_].marca : s_.size(); }
  bool alFinal() const { return p_ >= limite(); }
  bool espacio() {
    if (alFinal() || s_[p_] != ' ') return false;
    while (!alFinal() && s_[p_] == ' ') ++p_;
    return true;
  }
  // Up to the next blank.
  std::string_view palabra() {
    const std::size_t inicio = p_;
    while (!alFinal() && s_[p_] != ' ') ++p_;
    return s_.substr(inicio, p_ - inicio);
  }
  std::string resto() {
    const std::size_t inicio = p_;
    p_ = limite();
    return std::string(s_.substr(inicio, p_ - inicio));
  }

  // "[CODE args] text", both parts optional.
  bool textoDeEstado(Respuesta& r) {
    if (!espacio()) return alFinal();
    if (!alFinal() && s_[p_] == '[') {
      const std::size_t cierra = s_.find(']', p_);
      if (cierra == std::string_view::npos || cierra >= limite()) return false;
      r.codigo = std::string(s_.substr(p_ + 1, cierra - p_ - 1));
      p_ = cierra + 1;
      espacio();
    }
    r.texto = resto();
    return true;
  }

  void busqueda(Respuesta& r) {
    while (espacio()) {
      const auto n = numeroImap(palabra());
      if (!n) break;  // "(MODSEQ 917162500)" after the numbers, where CONDSTORE is on
      r.numeros.push_back(*n);
    }
  }

  // "(NAME value NAME value ...)".
  bool fetch(Respuesta& r) {
    if (alFinal() || s_[p_] != '(') return false;
    ++p_;
    while (true) {
      while (!alFinal() && s_[p_] == ' ') ++p_;
      if (alFinal()) return false;
      if (s_[p_] == ')') {
        ++p_;
        return true;
      }
      std::string nombre;
      if (!nombreDeDato(nombre) || !espacio()) return false;
      Valor v;
      if (!valor(v, 0)) return false;
      r.datos.emplace_back(std::move(nombre), std::move(v));
    }
  }

  // "UID", "BODY[]", "BODY[HEADER.FIELDS (SUBJECT DATE)]", "BODY[]<0>".
  bool nombreDeDato(std::string& nombre) {
    const std::size_t inicio = p_;
    while (!alFinal() && s_[p_] != ' ' && s_[p_] != '(' && s_[p_] != ')' && s_[p_] != '"') {
      if (s_[p_] == '[') {
        const std::size_t cierra = s_.find(']', p_);
        if (cierra == std::string_view::npos || cierra >= limite()) return false;
        p_ = cierra;
      }
      ++p_;
    }
    if (p_ == inicio) return false;
    nombre = enMayusculas(s_.substr(inicio, p_ - inicio));
    return true;
  }

  bool valor(Valor& v, int profundidad) {
    if (k_ < literales_.size() && p_ == literales_[k_].marca) {
      const TramoLiteral& l = literales_[k_++];
      v.clase = Valor::Clase::Cadena;
      v.literal = true;
      v.texto.assign(s_.substr(l.datos, l.largo));
      p_ = l.datos + l.largo;
      return true;
    }
    if (alFinal()) return false;
    if (s_[p_] == '"') return entreComillas(v);
    if (s_[p_] == '(') {
      if (profundidad >= kProfundidad) return false;
      v.clase = Valor::Clase::Lista;
      ++p_;
      while (true) {
        while (!alFinal() && s_[p_] == ' ') ++p_;
        if (!alFinal() && s_[p_] == ')') {
          ++p_;
          return true;
        }
        Valor hijo;
        if (!valor(hijo, profundidad + 1)) return false;
        v.lista.push_back(std::move(hijo));
      }
    }
    const std::size_t inicio = p_;
    while (!alFinal() && s_[p_] != ' ' && s_[p_] != '(' && s_[p_] != ')' && s_[p_] != '"') ++p_;
    if (p_ == inicio) return false;
    const std::string_view atomo = s_.substr(inicio, p_ - inicio);
    if (igualSinCaja(atomo, "NIL")) {
      v.clase = Valor::Clase::Nil;
    } else {
      v.clase = Valor::Clase::Atomo;
      v.texto.assign(atomo);
    }
    return true;
  }

  bool entreComillas(Valor& v) {
    v.clase = Valor::Clase::Cadena;
    for (++p_; !alFinal(); ++p_) {
      char c = s_[p_];
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (++p_ >= limite()) return false;
        c = s_[p_];
      }
      v.texto += c;
    }
    return false;
  }

  std::string_view s_;
  const std::vector<TramoLiteral>& literales_;
  std::size_t p_ = 0;
  std::size_t k_ = 0;  // the next literal not yet taken
};

}  // namespace

std::optional<unsigned long> Valor::numero() const {
  if (clase != Clase::Atomo) return std::nullopt;
  return numeroImap(texto);
}

bool Respuesta::esEstado() const { return imap::esEstado(nombre); }

const Valor* Respuesta::dato(std::string_view buscado) const {
  for (const auto& [n, v] : datos)
    if (n == buscado) return &v;
  return nullptr;
}

Valor* Respuesta::dato(std::string_view buscado) {
  return const_cast<Valor*>(std::as_const(*this).dato(buscado));
}

void LectorImap::anade(std::string_view bytes) {
  if (inicio_ > kDescarte && inicio_ * 2 > entrada_.size()) {
    entrada_.erase(0, inicio_);
    explorado_ -= inicio_;
    inicioLinea_ -= inicio_;
    inicio_ = 0;
  }
  entrada_.append(bytes);
}

bool LectorImap::delimita() {
  while (explorado_ < entrada_.size()) {
    if (faltanLiteral_ > 0) {
      const std::size_t n = std::min(faltanLiteral_, entrada_.size() - explorado_);
      explorado_ += n;
      faltanLiteral_ -= n;
      if (faltanLiteral_ == 0) inicioLinea_ = explorado_;
      continue;
    }
    // Only the line's own bytes are looked at one by one; a literal goes by
    // in one step.
    const char c = entrada_[explorado_];
    if (c != '\n') {
      if (enComillas_) {
        if (escape_) {
          escape_ = false;
        } else if (c == '\\') {
          escape_ = true;
        } else if (c == '"') {
          enComillas_ = false;
        }
      } else if (c == '"') {
        enComillas_ = true;
      }
      ++explorado_;
      continue;
    }
    // A line ends (CR LF, or a bare LF from a careless server).
    std::size_t finLinea = explorado_;
    if (finLinea > inicioLinea_ && entrada_[finLinea - 1] == '\r') --finLinea;
    const std::string_view linea(entrada_.data() + inicioLinea_, finLinea - inicioLinea_);
    const bool fueraDeComillas = !enComillas_;
    enComillas_ = escape_ = false;
    ++explorado_;
    if (primeraLinea_) {
      conLiterales_ = admiteLiterales(linea);
      primeraLinea_ = false;
    }
    if (conLiterales_ && fueraDeComillas) {
      if (const auto literal = literalAlFinal(linea)) {
        literales_.push_back(
            {inicioLinea_ + literal->second - inicio_, explorado_ - inicio_, literal->first});
        faltanLiteral_ = literal->first;
        inicioLinea_ = explorado_;
        continue;
      }
    }
    fin_ = finLinea;
    return true;
  }
  return false;
}

bool LectorImap::siguiente(Respuesta& r) {
  if (!delimita()) return false;
  r = Respuesta{};
  Analisis(std::string_view(entrada_).substr(inicio_, fin_ - inicio_), literales_).lee(r);
  inicio_ = inicioLinea_ = explorado_;
  primeraLinea_ = true;
  conLiterales_ = false;
  literales_.clear();
  return true;
}

Respuesta LectorImap::lee(FuenteBytes& fuente) {
  Respuesta r;
  char trozo[64 * 1024];
  while (!siguiente(r)) anade(std::string_view(trozo, fuente.recibe(trozo, sizeof trozo)));
  return r;
}

}  // namespace telvio::imap
