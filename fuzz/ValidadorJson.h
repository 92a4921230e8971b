/*
 * Checks the text by recursive descent, moving one index, i_, over a view and building no tree.
 * valida resets that state and starts valor, which picks a reader by the next character; objeto
 * and lista call valor again for what they contain, one level deeper. Each reader starts on the
 * first character of its item and on success leaves i_ just past it. A false goes straight up to
 * valida, with i_ left where reading stopped.
 */
#pragma once
// A strict JSON validator (RFC 8259) for the fuzz targets: UTF-8 text, no
// trailing commas, no leading zeros, no control characters in strings, no
// repeated key within an object, nesting at most 64 deep.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace telvio::fuzz {

class ValidadorJson {
 public:
  // True when `texto` is exactly one JSON value, with blanks around it allowed.
  // `clavesRaiz` receives the keys of the top-level object, if it is one.
  bool valida(std::string_view texto, std::vector<std::string>* clavesRaiz = nullptr) {
    // Only a view and a pointer are kept, so the text and the vector must outlive the call. Keys
    // are appended to what the vector already holds, and those read before a failure stay in it.
    t_ = texto;
    i_ = 0;
    raiz_ = clavesRaiz;
    blancos();
    if (!valor(0)) return false;
    blancos();
    // Readers stop at the end of their own item, so leftovers such as the "x" of "truex" are
    // caught here.
    return i_ == t_.size();
  }

 private:
  static constexpr int kProfundidadMaxima = 64;

  bool fin() const { return i_ >= t_.size(); }
  // Needs fin() to be false: indexing a view at its end is undefined.
  char c() const { return t_[i_]; }

  void blancos() {
    while (!fin() && (c() == ' ' || c() == '\t' || c() == '\n' || c() == '\r')) ++i_;
  }

  bool literal(std::string_view l) {
    if (t_.substr(i_, l.size()) != l) return false;
    i_ += l.size();
    return true;
  }

  bool valor(int profundidad) {
    // The outermost value has depth 0, so a value inside 64 containers passes and one inside 65
    // fails, which also bounds the recursion.
    if (fin() || profundidad > kProfundidadMaxima) return false;
    switch (c()) {
      case '{': return objeto(profundidad);
      case '[': return lista(profundidad);
      case '"': return cadena(nullptr);
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return numero();
    }
  }

  bool objeto(int profundidad) {
    ++i_;
    std::set<std::string> claves;
    blancos();
    if (!fin() && c() == '}') {
      ++i_;
      return true;
    }
    for (;;) {
      blancos();
      std::string clave;
      if (fin() || c() != '"' || !cadena(&clave)) return false;
      if (!claves.insert(clave).second) return false;
      // Depth 0 is the outermost value alone; objects inside a top-level array have depth 1 and
      // report nothing.
      if (profundidad == 0 && raiz_) raiz_->push_back(clave);
      blancos();
      if (fin() || c() != ':') return false;
      ++i_;
      blancos();
      if (!valor(profundidad + 1)) return false;
      blancos();
      if (fin()) return false;
      if (c() == '}') {
        ++i_;
        return true;
      }
      if (c() != ',') return false;
      ++i_;
    }
  }

  bool lista(int profundidad) {
    ++i_;
    blancos();
    if (!fin() && c() == ']') {
      ++i_;
      return true;
    }
    for (;;) {
      blancos();
      // After a comma a value is required: in "[1,]" the "]" reaches numero, which finds no digit.
      if (!valor(profundidad + 1)) return false;
      blancos();
      if (fin()) return false;
      if (c() == ']') {
        ++i_;
        return true;
      }
      if (c() != ',') return false;
      ++i_;
    }
  }

  bool digitos() {
    const std::size_t antes = i_;
    while (!fin() && c() >= '0' && c() <= '9') ++i_;
    return i_ > antes;
  }

  bool numero() {
    if (!fin() && c() == '-') ++i_;
    if (fin()) return false;
    // A leading zero stands alone: "01" stops after the 0, and the caller rejects the 1.
    if (c() == '0') {
      ++i_;
    } else if (!digitos()) {
      return false;
    }
    if (!fin() && c() == '.') {
      ++i_;
      if (!digitos()) return false;
    }
    if (!fin() && (c() == 'e' || c() == 'E')) {
      ++i_;
      if (!fin() && (c() == '+' || c() == '-')) ++i_;
      if (!digitos()) return false;
    }
    return true;
  }

  static int hex(char h) {
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return -1;
  }

  // One UTF-8 character at i_ (RFC 3629: no overlongs, no surrogates, at most U+10FFFF).
  bool caracterUtf8() {
    const auto b = static_cast<unsigned char>(c());
    int resto;
    // These bounds hold for the first continuation byte only: E0 80 would be overlong, ED A0 a
    // surrogate and F4 90 beyond U+10FFFF.
    unsigned char min = 0x80, max = 0xBF;
    if (b < 0x80) {
      ++i_;
      return true;
    } else if (b >= 0xC2 && b <= 0xDF) {
      resto = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      resto = 2;
      if (b == 0xE0) min = 0xA0;
      if (b == 0xED) max = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      resto = 3;
      if (b == 0xF0) min = 0x90;
      if (b == 0xF4) max = 0x8F;
    } else {
      return false;
    }
    ++i_;
    for (int j = 0; j < resto; ++j, ++i_) {
      if (fin()) return false;
      const auto s = static_cast<unsigned char>(c());
      if (s < min || s > max) return false;
      min = 0x80;
      max = 0xBF;
    }
    return true;
  }

  bool cadena(std::string* contenido) {
    ++i_;
    const std::size_t inicio = i_;
    for (;;) {
      if (fin()) return false;
      // Unsigned, since with a signed char bytes from 0x80 up would be negative and fail the
      // control-character test.
      const auto b = static_cast<unsigned char>(c());
      if (b == '"') break;
      if (b < 0x20) return false;
      if (b == '\\') {
        ++i_;
        if (fin()) return false;
        const char e = c();
        if (e == 'u') {
          for (int j = 1; j <= 4; ++j)
            if (i_ + j >= t_.size() || hex(t_[i_ + j]) < 0) return false;
          // Skips the "u" and its four digits.
          i_ += 5;
        } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
          ++i_;
        } else {
          return false;
        }
        continue;
      }
      if (!caracterUtf8()) return false;
    }
    // The bytes between the quotes, with escapes as written.
    if (contenido) *contenido = std::string(t_.substr(inicio, i_ - inicio));
    ++i_;
    return true;
  }

  std::string_view t_;
  std::size_t i_ = 0;
  std::vector<std::string>* raiz_ = nullptr;
};

}  // namespace telvio::fuzz
