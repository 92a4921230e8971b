#pragma once
// The checker's JSON report read back by its tests and its fuzzer: parsed by
// Qt, where any parse error is a failure, and written back in the layout and
// key order the report keeps: the bytes written back must be the bytes read,
// so that keys out of order, a key twice or missing, a raw control character
// or an escape Qt would write otherwise fail too.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <string>

#include "Texto.h"

namespace telvio::prueba {

// The report as a document; std::nullopt, with Qt's reason in `error`, when it
// is not a JSON object.
inline std::optional<QJsonObject> leeInformeJson(const std::string& texto, std::string& error) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(texto), &e);
  if (e.error != QJsonParseError::NoError) {
    error = e.errorString().toStdString() + " en " + std::to_string(e.offset);
    return std::nullopt;
  }
  if (!d.isObject()) {
    error = "no es un objeto";
    return std::nullopt;
  }
  return d.object();
}

inline const QStringList kClavesInforme = {"encoding", "words", "error", "findings"};
inline const QStringList kClavesHallazgo = {"line", "level", "message"};
inline const QStringList kClavesError = {"line", "message"};
// Built on first use: the category names are another file's constants.
inline const QStringList& clavesPalabra() {
  static const QStringList c = [] {
    QStringList r = {"line", "word"};
    for (const std::string_view n : kNombresCategoria) r << QString::fromStdString(cp1252AUtf8(n));
    return r;
  }();
  return c;
}

namespace detalle {

inline void escribe(std::string& out, const QJsonValue& v);

// An object with exactly these keys, in this order; a key it lacks is written
// as a mark no report holds.
inline void escribeObjeto(std::string& out, const QJsonValue& v, const QStringList& claves) {
  if (!v.isObject()) return escribe(out, v);
  const QJsonObject o = v.toObject();
  out += '{';
  for (qsizetype i = 0; i < claves.size(); ++i) {
    out += (i > 0 ? ", " : "");
    escribe(out, claves[i]);
    out += ": ";
    if (o.contains(claves[i]))
      escribe(out, o[claves[i]]);
    else
      out += "<falta>";
  }
  out += '}';
}

inline void escribeLista(std::string& out, const QJsonValue& v, const QStringList& claves) {
  if (!v.isArray()) return escribe(out, v);
  out += '[';
  const QJsonArray a = v.toArray();
  for (qsizetype i = 0; i < a.size(); ++i) {
    out += (i > 0 ? ", " : "");
    escribeObjeto(out, a[i], claves);
  }
  out += ']';
}

// A text, number or null as Qt writes it.
inline void escribe(std::string& out, const QJsonValue& v) {
  const QByteArray uno = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  out.append(uno.constData() + 1, static_cast<std::size_t>(uno.size()) - 2);
}

}  // namespace detalle

// The report written back: {"encoding": …, "words": [{"line": …, "word": …,
// "LEXEMA": … "NÚMERO": …}, …], "error": null or {"line": …, "message": …},
// "findings": [{"line": …, "level": …, "message": …}, …]} and a line end.
inline std::string escritoEnOrden(const QJsonObject& informe) {
  std::string out = "{";
  for (qsizetype i = 0; i < kClavesInforme.size(); ++i) {
    const QString& clave = kClavesInforme[i];
    out += (i > 0 ? ", " : "");
    detalle::escribe(out, clave);
    out += ": ";
    const QJsonValue v = informe[clave];
    if (!informe.contains(clave))
      out += "<falta>";
    else if (clave == "words")
      detalle::escribeLista(out, v, clavesPalabra());
    else if (clave == "findings")
      detalle::escribeLista(out, v, kClavesHallazgo);
    else if (clave == "error")
      detalle::escribeObjeto(out, v, kClavesError);
    else
      detalle::escribe(out, v);
  }
  return out + "}\n";
}

}  // namespace telvio::prueba
