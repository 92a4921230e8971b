#pragma once
// A recorded IMAP server for the tests and the fuzzer: what it sends, in
// chunks of a given size (0: as much as is asked for), whatever it is asked;
// what the session sent, kept. Past the end, the connection is closed.

#include <algorithm>
#include <string>
#include <string_view>

#include "SesionImap.h"

namespace telvio::imap {

class CanalGrabado : public CanalImap {
 public:
  CanalGrabado(std::string servidor, std::size_t trozo) : servidor_(std::move(servidor)), trozo_(trozo) {}
  void envia(std::string_view bytes) override { enviado.append(bytes); }
  std::size_t recibe(char* b, std::size_t n) override {
    if (leido_ >= servidor_.size()) throw FalloImap("el servidor cerró la conexión");
    const std::size_t k = std::min({n, servidor_.size() - leido_, trozo_ == 0 ? n : trozo_});
    servidor_.copy(b, k, leido_);
    leido_ += k;
    return k;
  }
  std::string enviado;

 private:
  std::string servidor_;
  std::size_t trozo_, leido_ = 0;
};

}  // namespace telvio::imap
