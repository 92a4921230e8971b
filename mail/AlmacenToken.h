#pragma once
// The refresh token of one account, kept in a private file of the user's own:
// readable and writable by the user alone from its first byte (0600), in a
// folder of the user's (0700 when Telvio makes it), replaced whole and at
// once when the provider rotates the token. A file that others can read or
// change is refused, as ssh refuses a private key.

#include <QString>
#include <optional>
#include <string>

namespace telvio {

class AlmacenToken {
 public:
  explicit AlmacenToken(QString ruta) : ruta_(std::move(ruta)) {}

  // The teacher's or pupil's own token file `nombre` ("buzon.token"), in
  // $XDG_CONFIG_HOME/telvio/ (~/.config/telvio/), beside the user's own settings.
  static AlmacenToken propio(const QString& nombre);

  const QString& ruta() const { return ruta_; }

  // The stored refresh token, or nothing when there is no file. Throws
  // ErrorOAuth (Almacen) when the file cannot be read, or others can read or
  // change it, or it belongs to another user.
  std::optional<std::string> lee() const;

  // Writes the token to a new file created 0600 beside the old one, then puts
  // it in the old one's place (rename): at every moment the file holds the old
  // token or the new one, never part of either. Throws ErrorOAuth (Almacen).
  void guarda(const std::string& token) const;

  // Removes the stored token; nothing happens when there is none.
  void borra() const;

 private:
  QString ruta_;
};

}  // namespace telvio
