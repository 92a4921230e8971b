#pragma once
// A well-formed word file written from fuzz data, with what the program must
// load from it worked out while writing, from the file format alone: words
// after skippable lines, key lines by name or digit in any order (repeated,
// over-long, blank or holding a category name), comments, end lines with the
// asterisk anywhere, more than fourteen words, "FLN" inside a line or no end
// line at all, LF or CR LF, written as Windows-1252 or as UTF-8 with or
// without a byte-order mark. A reader that loads less, more or other than
// this is wrong.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Texto.h"

namespace telvio::fuzz {

struct PalabraEsperada {
  long long linea = 0;
  std::string palabra;
  std::array<std::string, kNumCategorias> soluciones;
};

struct FicheroGenerado {
  std::string bytes;
  bool utf8 = false;  // read as UTF-8: written so, with a byte-order mark or a letter beyond ASCII
  std::vector<PalabraEsperada> palabras;  // what the program loads, Windows-1252
};

namespace detalle {

// The letters a file may hold: none of the high ones is a UTF-8 continuation
// byte, so a file written as Windows-1252 can never pass for UTF-8.
inline constexpr std::string_view kAcentuadas = "\xE1\xE9\xED\xF3\xFA\xF1\xC1\xC9\xCD\xD3\xDA\xD1\xFC";

class Escritor {
 public:
  explicit Escritor(FuzzedDataProvider& d) : d_(d), finLinea_(d.ConsumeBool() ? "\r\n" : "\n") {}

  void linea(const std::string& t) {
    texto_ += t + finLinea_;
    ++lineas_;
  }
  long long siguienteLinea() const { return lineas_ + 1; }
  std::string& texto() { return texto_; }

  char letra(bool blancoPermitido) {
    switch (d_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        return kAcentuadas[d_.ConsumeIntegralInRange<std::size_t>(0, kAcentuadas.size() - 1)];
      case 1:
        return blancoPermitido ? ' ' : '-';
      case 2:
        return "()-.,;'\t"[d_.ConsumeIntegralInRange(0, 7)];
      default:
        return static_cast<char>(d_.ConsumeIntegralInRange('a', 'z') - (d_.ConsumeBool() ? 32 : 0));
    }
  }
  // n characters of `letra`, with no blank at either end.
  std::string texto(std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += letra(i > 0 && i + 1 < n);
    return t;
  }

 private:
  FuzzedDataProvider& d_;
  std::string finLinea_;
  std::string texto_;
  long long lineas_ = 0;
};

inline std::string sinFln(std::string t) {
  for (std::size_t i; (i = t.find("FLN")) != std::string::npos;) t[i] = 'f';
  return t;
}

}  // namespace detalle

inline FicheroGenerado generaFichero(FuzzedDataProvider& d) {
  using detalle::sinFln;
  FicheroGenerado g;
  detalle::Escritor e(d);
  const int total = d.ConsumeIntegralInRange(0, kMaxPalabras + 2);
  for (int w = 0; w < total; ++w) {
    // Lines skipped where a word is expected: empty, one character, blanks only.
    for (int s = d.ConsumeIntegralInRange(0, 2); s > 0; --s)
      e.linea(d.PickValueInArray<std::string>({"", "x", "*", "    ", ":"}));
    PalabraEsperada p;
    p.linea = e.siguienteLinea();
    p.palabra = sinFln(e.texto(d.ConsumeIntegralInRange<std::size_t>(2, kLargoLinea)));
    e.linea(p.palabra);
    for (int c = d.ConsumeIntegralInRange(0, 9); c > 0; --c) {
      switch (d.ConsumeIntegralInRange(0, 5)) {
        case 0:
          e.linea("");
          break;
        case 1:
          e.linea(e.texto(d.ConsumeIntegralInRange<std::size_t>(1, 40)));
          break;  // a comment, "FLN" too
        default: {
          const int k = d.ConsumeIntegralInRange(1, kNumCategorias);
          std::string linea = d.ConsumeBool() ? std::string(kNombresCategoria[k - 1])
                                              : std::string(1, static_cast<char>('0' + k));
          linea += ":" + std::string(d.ConsumeIntegralInRange(0, 2), ' ');
          std::string valor;
          switch (d.ConsumeIntegralInRange(0, 5)) {
            case 0:
              valor = "";
              break;
            case 1:
              valor = "   ";
              break;  // kept as one blank
            case 2:
              valor = kNombresCategoria[d.ConsumeIntegralInRange(0, kNumCategorias - 1)];
              break;
            default:
              valor = e.texto(d.ConsumeIntegralInRange<std::size_t>(1, kLargoLinea - linea.size()));
          }
          linea += valor;
          linea += std::string(d.ConsumeIntegralInRange(0, 2), ' ');
          if (linea.size() > kLargoLinea) linea.resize(kLargoLinea);
          e.linea(linea);

          // What the value becomes: the line is read without the blanks at its
          // ends; a value that is exactly a category name (no blank before it)
          // turns into its digit; then its own blanks at both ends go (never
          // below one character), and the first 66 characters are kept.
          std::string leida = linea;
          quitaBlancos(leida);
          std::string guardado = leida.substr(leida.find(':') + 1);
          for (int n = 0; n < kNumCategorias; ++n)
            if (guardado == kNombresCategoria[n]) guardado = std::string(1, static_cast<char>('1' + n));
          quitaBlancos(guardado);
          p.soluciones[k - 1] = recorta(guardado, kLargoRespuesta);
        }
      }
    }
    e.linea(d.PickValueInArray<std::string>({"*", " * ", "fin *", "**"}));
    if (w < kMaxPalabras) g.palabras.push_back(std::move(p));
  }
  switch (d.ConsumeIntegralInRange(0, 2)) {
    case 0:
      e.linea("FLN");
      break;
    case 1:
      e.linea("  xFLNx");
      e.linea("tras el final");
      break;
    default:
      break;  // the input just ends
  }

  if (d.ConsumeBool()) {
    const bool marca = d.ConsumeBool();
    g.bytes = (marca ? "\xEF\xBB\xBF" : "") + cp1252AUtf8(e.texto());
    g.utf8 = marca || g.bytes.size() != e.texto().size();
  } else {
    g.bytes = e.texto();
  }
  return g;
}

}  // namespace telvio::fuzz
