/*
 * Turns a JSON text into a tree of values by recursive descent. One reader walks the text with a
 * single index that each parsing step moves past what it has consumed, so every step starts where
 * the last one stopped. A value's first character picks the branch, and objects and lists call
 * back into the value parser for their members. The first error throws std::runtime_error with the
 * byte position, so a caller gets a whole tree or none.
 */
#pragma once
// A small, strict JSON reader for the checker's tests: it refuses everything
// RFC 8259 refuses (raw control characters in strings, bad escapes, lone
// surrogates, invalid UTF-8, trailing text), so a report it accepts is valid.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace telvio::prueba {

// `tipo` says which of the other fields holds the value; the rest keep their defaults.
struct Json {
  enum class Tipo { Nulo, Booleano, Numero, Cadena, Lista, Objeto };
  Tipo tipo = Tipo::Nulo;
  bool booleano = false;
  double numero = 0;
  std::string cadena;  // UTF-8
  std::vector<Json> lista;
  // The map sorts its keys, so the written order survives only in `claves`; both hold the same
  // keys.
  std::map<std::string, Json> objeto;
  std::vector<std::string> claves;  // in the order written

  // Throws both for an absent key and for a value that is not an object, so chained lookups fail
  // at the first wrong step. The reference lives only as long as this Json.
  const Json& operator[](const std::string& clave) const {
    const auto i = objeto.find(clave);
    if (tipo != Tipo::Objeto || i == objeto.end()) throw std::runtime_error("falta la clave " + clave);
    return i->second;
  }
  bool esNulo() const { return tipo == Tipo::Nulo; }
};

class LectorJson {
 public:
  static Json lee(std::string_view texto) {
    LectorJson l(texto);
    l.blancos();
    Json v = l.valor();
    l.blancos();
    // Without this check a valid value followed by more text, such as `{} x`, would be accepted.
    if (l.i_ != texto.size()) l.falla("texto tras el valor");
    return v;
  }

 private:
  explicit LectorJson(std::string_view t) : t_(t) {}

  [[noreturn]] void falla(const std::string& que) const {
    throw std::runtime_error("JSON no válido en " + std::to_string(i_) + ": " + que);
  }
  // Gives '\0' at the end, the same as a real NUL byte in the text; use fin() where the two must
  // be told apart.
  char mira() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  bool fin() const { return i_ >= t_.size(); }
  void espera(char c) {
    if (fin() || t_[i_] != c) falla(std::string("se esperaba ") + c);
    ++i_;
  }
  void blancos() {
    while (!fin() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  void literal(std::string_view s) {
    if (t_.substr(i_, s.size()) != s) falla("literal");
    i_ += s.size();
  }

  Json valor() {
    Json v;
    if (fin()) falla("falta un valor");
    switch (mira()) {
      case '{':
        objeto(v);
        break;
      case '[':
        lista(v);
        break;
      case '"':
        v.tipo = Json::Tipo::Cadena;
        v.cadena = cadena();
        break;
      case 't':
        literal("true");
        v.tipo = Json::Tipo::Booleano;
        v.booleano = true;
        break;
      case 'f':
        literal("false");
        v.tipo = Json::Tipo::Booleano;
        break;
      // `tipo` is Nulo by default, so only the spelling needs checking.
      case 'n':
        literal("null");
        break;
      default:
        numero(v);
    }
    return v;
  }

  void objeto(Json& v) {
    v.tipo = Json::Tipo::Objeto;
    espera('{');
    blancos();
    // An empty object is accepted only here. After a comma the loop demands a key, so `{"a": 1,}`
    // fails on the brace.
    if (mira() == '}') {
      ++i_;
      return;
    }
    for (;;) {
      blancos();
      std::string clave = cadena();
      // Checked before the insertion because emplace would silently keep the first value and
      // `claves` would list the key twice.
      if (v.objeto.count(clave)) falla("clave repetida " + clave);
      blancos();
      espera(':');
      blancos();
      v.objeto.emplace(clave, valor());
      v.claves.push_back(clave);
      blancos();
      if (mira() == ',') {
        ++i_;
        continue;
      }
      espera('}');
      return;
    }
  }

  void lista(Json& v) {
    v.tipo = Json::Tipo::Lista;
    espera('[');
    blancos();
    if (mira() == ']') {
      ++i_;
      return;
    }
    for (;;) {
      blancos();
      // In `[1,]` this call meets the bracket, which starts no value, and fails.
      v.lista.push_back(valor());
      blancos();
      if (mira() == ',') {
        ++i_;
        continue;
      }
      espera(']');
      return;
    }
  }

  void numero(Json& v) {
    const std::size_t desde = i_;
    if (mira() == '-') ++i_;
    // A leading zero stands alone: `01` is read as 0, and the 1 left over makes the caller fail.
    if (mira() == '0') {
      ++i_;
    } else if (mira() >= '1' && mira() <= '9') {
      while (mira() >= '0' && mira() <= '9') ++i_;
    } else {
      falla("valor desconocido");
    }
    // Stricter than JSON itself: fractions and exponents are valid there but refused here.
    if (mira() == '.' || mira() == 'e' || mira() == 'E') falla("el informe solo lleva números enteros");
    v.tipo = Json::Tipo::Numero;
    v.numero = std::stod(std::string(t_.substr(desde, i_ - desde)));
  }

  // At the end of the text mira() gives '\0', which is no hex digit, so a cut escape fails too.
  unsigned hex4() {
    unsigned u = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = mira();
      ++i_;
      u <<= 4;
      if (c >= '0' && c <= '9')
        u |= c - '0';
      else if (c >= 'a' && c <= 'f')
        u |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        u |= c - 'A' + 10;
      else
        falla("\\u mal escrito");
    }
    return u;
  }

  // Encodes one code point in one to four bytes: U+00E9 becomes C3 (C0 | 3) and A9 (80 | 29).
  static void utf8(std::string& s, char32_t c) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // One raw UTF-8 character, checked.
  void caracterUtf8(std::string& s) {
    const auto b = static_cast<unsigned char>(t_[i_]);
    int resto;
    // Limits for the next continuation byte. Lead bytes C0 and C1 match no branch, since they
    // could only start overlong forms.
    unsigned char min = 0x80, max = 0xBF;
    if (b < 0x80)
      resto = 0;
    else if (b >= 0xC2 && b <= 0xDF)
      resto = 1;
    else if (b == 0xE0) {
      resto = 2;
      // Below A0 the character would fit in two bytes, an overlong form.
      min = 0xA0;
    } else if (b == 0xED) {
      resto = 2;
      // Above 9F lie the surrogates, D800 to DFFF.
      max = 0x9F;
    } else if (b >= 0xE1 && b <= 0xEF)
      resto = 2;
    else if (b == 0xF0) {
      resto = 3;
      // Below 90 the character would fit in three bytes.
      min = 0x90;
    } else if (b == 0xF4) {
      resto = 3;
      // Above 8F the code point would pass U+10FFFF.
      max = 0x8F;
    } else if (b >= 0xF1 && b <= 0xF3)
      resto = 3;
    else
      falla("UTF-8 no válido");
    s += static_cast<char>(b);
    ++i_;
    for (int k = 0; k < resto; ++k, ++i_) {
      if (fin()) falla("UTF-8 incompleto");
      const auto c = static_cast<unsigned char>(t_[i_]);
      if (c < min || c > max) falla("UTF-8 no válido");
      // The narrowed limits apply only to the first continuation byte.
      min = 0x80;
      max = 0xBF;
      s += static_cast<char>(c);
    }
  }

  std::string cadena() {
    espera('"');
    std::string s;
    for (;;) {
      if (fin()) falla("cadena sin cerrar");
      const auto c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return s;
      }
      // Must come before caracterUtf8, which takes any byte below 0x80.
      if (c < 0x20) falla("carácter de control sin escapar");
      if (c != '\\') {
        caracterUtf8(s);
        continue;
      }
      ++i_;
      const char e = mira();
      ++i_;
      switch (e) {
        case '"':
          s += '"';
          break;
        case '\\':
          s += '\\';
          break;
        case '/':
          s += '/';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case 'u': {
          char32_t u = hex4();
          // A low half may only follow a high one, and the branch below consumes those.
          if (u >= 0xDC00 && u <= 0xDFFF) falla("suplente suelto");
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (t_.substr(i_, 2) != "\\u") falla("suplente suelto");
            i_ += 2;
            const char32_t bajo = hex4();
            if (bajo < 0xDC00 || bajo > 0xDFFF) falla("suplente suelto");
            // Each half carries ten bits: D83D and DE00 give 10000 + F400 + 200 = 1F600, in hex.
            u = 0x10000 + ((u - 0xD800) << 10) + (bajo - 0xDC00);
          }
          utf8(s, u);
          break;
        }
        default:
          falla("escape desconocido");
      }
    }
  }

  // A view, so the text must outlive the reader; the Json returned owns its strings and does not
  // depend on it.
  std::string_view t_;
  std::size_t i_ = 0;
};

}  // namespace telvio::prueba
