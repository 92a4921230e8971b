#pragma once
// What every fuzz target uses to state a property: a broken property prints
// what was expected and aborts, which libFuzzer reports as a crash and saves
// the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace telvio::fuzz {

inline void exige(bool cumple, const char* propiedad) {
  if (cumple) return;
  std::fprintf(stderr, "\n*** property broken: %s\n", propiedad);
  std::abort();
}

inline bool tieneCaracter(std::string_view texto, char c) { return texto.find(c) != std::string_view::npos; }

}  // namespace telvio::fuzz
