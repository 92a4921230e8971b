/*
 * Parses a raw mail with GMime into its main headers and a flat list of decoded leaf parts, and
 * turns a Date header into seconds. leeCorreoMime builds the message, copies the headers and hands
 * the body to Lector, which walks the tree of parts depth first and appends each leaf straight to
 * the caller's vector. Both public functions start GMime before anything else. When the walk
 * fails, the headers and the leaves read until then stay in the result.
 */
#include "CorreoMime.h"

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace telvio {

namespace {

// The body counts as depth 0, so an object at depth 8 is still read and one at depth 9 fails the
// mail.
constexpr int kProfundidadMaxima = 8;  // nested parts read at most this deep

// GObjects and GLib memory this code owns.
struct SueltaObjeto {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Objeto = std::unique_ptr<T, SueltaObjeto>;
// For strings that GLib allocates: they go back through g_free, not through delete.
struct SueltaMemoria {
  void operator()(void* p) const { g_free(p); }
};
using Texto = std::unique_ptr<char, SueltaMemoria>;
struct SueltaFecha {
  void operator()(GDateTime* p) const {
    if (p) g_date_time_unref(p);
  }
};

// Threads that arrive together wait here until g_mime_init has finished, so none uses GMime half
// started.
void iniciaGmime() {
  static std::once_flag hecho;
  std::call_once(hecho, [] { g_mime_init(); });
}

// Changes ASCII letters only, whatever the locale, and leaves the bytes of UTF-8 characters alone.
// Null gives an empty string.
std::string enMinusculas(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Returns a copy, because the byte array belongs to the stream and goes with it.
std::string deMemoria(GMimeStream* mem) {
  GByteArray* b = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
  return b ? std::string(reinterpret_cast<const char*>(b->data), b->len) : std::string();
}

// The part's bytes, its transfer encoding undone: read as they stand and
// decoded in one step, which on a year of results mails costs far less than a
// stream with a decoding filter for each part.
std::string contenido(GMimePart* parte) {
  GMimeDataWrapper* w = g_mime_part_get_content(parte);
  if (!w) return {};
  GMimeStream* flujo = g_mime_data_wrapper_get_stream(w);
  if (!flujo) return {};
  std::string crudo;
  // The stream belongs to the part and may stand anywhere, so it is rewound before reading and
  // again afterwards for the next reader.
  g_mime_stream_reset(flujo);
  char trozo[4096];
  for (gssize n; (n = g_mime_stream_read(flujo, trozo, sizeof trozo)) > 0;)
    crudo.append(trozo, static_cast<std::size_t>(n));
  g_mime_stream_reset(flujo);
  const GMimeContentEncoding codificacion = g_mime_data_wrapper_get_encoding(w);
  // The other encodings, such as 7bit, 8bit or binary, change no bytes: what was read is already
  // the content.
  if (codificacion != GMIME_CONTENT_ENCODING_BASE64 &&
      codificacion != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE &&
      codificacion != GMIME_CONTENT_ENCODING_UUENCODE)
    return crudo;
  GMimeEncoding estado;
  g_mime_encoding_init_decode(&estado, codificacion);
  // The buffer is sized before decoding from the encoded length, with some room to spare, and cut
  // afterwards to the bytes really written: "aG9sYQ==" ends as the 4 bytes of "hola".
  std::string r(g_mime_encoding_outlen(&estado, crudo.size()) + 16, '\0');
  const std::size_t n = g_mime_encoding_flush(&estado, crudo.data(), crudo.size(), r.data());
  r.resize(n);
  return r;
}

// A text part's bytes in UTF-8 through GMime's iconv filter, every byte kept
// (a NUL too); its own bytes when the charset is UTF-8 or unknown to iconv.
std::string contenidoUtf8(GMimePart* parte, std::string& charset) {
  // The names are compared in lower case, as Lector passes them. ASCII is already valid UTF-8, so
  // only the label changes.
  if (charset == "utf-8" || charset == "utf8" || charset == "us-ascii") {
    charset = "utf-8";
    return contenido(parte);
  }
  GMimeFilter* filtro = g_mime_filter_charset_new(charset.c_str(), "UTF-8");
  // Here `charset` keeps its name, which tells the caller that the bytes are still unconverted.
  if (!filtro) return contenido(parte);
  GMimeDataWrapper* w = g_mime_part_get_content(parte);
  Objeto<GMimeStream> mem(g_mime_stream_mem_new());
  {
    Objeto<GMimeStream> filtrado(g_mime_stream_filter_new(mem.get()));
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtrado.get()), filtro);
    // The filtered stream holds its own reference to the filter, so the one from its creation is
    // dropped here.
    g_object_unref(filtro);
    // Writing the wrapper out also undoes the transfer encoding, so the filter receives the text's
    // real bytes.
    if (w) g_mime_data_wrapper_write_to_stream(w, filtrado.get());
    // Pushes out what the filter still holds back; without it the end of the text could be missing
    // from `mem`.
    g_mime_stream_flush(filtrado.get());
  }
  charset = "utf-8";
  return deMemoria(mem.get());
}

// Keeps a reference to the caller's vector, which must outlive it. `error` has a meaning only
// after lee() returns false.
class Lector {
 public:
  explicit Lector(std::vector<ParteMime>& partes) : partes_(partes) {}
  std::string error;

  bool lee(GMimeObject* o, int profundidad) {
    if (profundidad > kProfundidadMaxima) {
      error = "sus partes están anidadas demasiado hondo";
      return false;
    }
    if (GMIME_IS_MULTIPART(o)) {
      GMimeMultipart* m = GMIME_MULTIPART(o);
      // Read as the mail gives it: g_mime_multipart_get_boundary() makes up a
      // boundary when there is none and writes the Content-Type anew, which
      // on garbled parameters grows without end.
      const char* frontera = g_mime_object_get_content_type_parameter(o, "boundary");
      const int n = g_mime_multipart_get_count(m);
      // A boundary that is declared but never found in the body leaves no parts, and is refused
      // like a missing one.
      if (!frontera || !*frontera || n == 0) {
        error = "es de varias partes pero no dice bien dónde empieza cada una";
        return false;
      }
      // One unreadable branch stops the walk and fails the whole mail, even when its sibling parts
      // were fine.
      for (int i = 0; i < n; ++i)
        if (!lee(g_mime_multipart_get_part(m, i), profundidad + 1)) return false;
      return true;
    }
    ParteMime p;
    GMimeContentType* tipo = g_mime_object_get_content_type(o);
    if (tipo) {
      Texto t(g_mime_content_type_get_mime_type(tipo));
      p.tipo = enMinusculas(t.get());
    }
    if (p.tipo.empty()) p.tipo = "text/plain";
    p.charset = enMinusculas(g_mime_object_get_content_type_parameter(o, "charset"));
    // The walk does not go down into a forwarded message: it counts as one leaf, and its own parts
    // appear only when the caller parses `datos` again.
    if (GMIME_IS_MESSAGE_PART(o)) {
      // A forwarded message, handed on as written for the caller to read.
      GMimeMessage* dentro = g_mime_message_part_get_message(GMIME_MESSAGE_PART(o));
      if (dentro) {
        Objeto<GMimeStream> mem(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(dentro), nullptr, mem.get());
        p.datos = deMemoria(mem.get());
      }
    } else if (GMIME_IS_PART(o)) {
      GMimePart* parte = GMIME_PART(o);
      if (const char* nombre = g_mime_part_get_filename(parte)) p.nombre = nombre;
      // Text without a charset keeps its raw bytes and an empty `charset`, so that the caller can
      // tell.
      if (GMIME_IS_TEXT_PART(o) && !p.charset.empty()) {
        p.datos = contenidoUtf8(parte, p.charset);
      } else {
        p.datos = contenido(parte);
      }
    }
    partes_.push_back(std::move(p));
    return true;
  }

 private:
  std::vector<ParteMime>& partes_;
};

}  // namespace

// When the date cannot be read, neither output is touched.
bool leeFechaCorreo(std::string_view fecha, long long& segundos, int* desfaseMinutos) {
  iniciaGmime();
  // GMime needs a string ended by NUL, which a view does not promise.
  const std::string texto(fecha);
  std::unique_ptr<GDateTime, SueltaFecha> f(g_mime_utils_header_decode_date(texto.c_str()));
  if (!f) return false;
  segundos = g_date_time_to_unix(f.get());
  // GLib gives the offset in microseconds: +0100 is 3,600,000,000, divided by 60,000,000 gives 60.
  if (desfaseMinutos)
    *desfaseMinutos = static_cast<int>(g_date_time_get_utc_offset(f.get()) / G_TIME_SPAN_MINUTE);
  return true;
}

bool leeCorreoMime(std::string_view crudo, CorreoMime& correo, std::string& error) {
  iniciaGmime();
  correo = {};
  Objeto<GMimeStream> flujo(g_mime_stream_mem_new_with_buffer(crudo.data(), crudo.size()));
  Objeto<GMimeParser> analizador(g_mime_parser_new_with_stream(flujo.get()));
  g_mime_parser_set_format(analizador.get(), GMIME_FORMAT_MESSAGE);
  Objeto<GMimeMessage> m(g_mime_parser_construct_message(analizador.get(), nullptr));
  GMimeHeaderList* cabeceras = m ? g_mime_object_get_header_list(GMIME_OBJECT(m.get())) : nullptr;
  // A message object alone proves nothing, so at least one header is required too.
  if (!m || !cabeceras || g_mime_header_list_get_count(cabeceras) == 0) {
    error = "no tiene cabeceras de correo";
    return false;
  }
  if (const char* s = g_mime_message_get_subject(m.get())) correo.asunto = s;
  if (const char* d = g_mime_object_get_header(GMIME_OBJECT(m.get()), "Date")) correo.fecha = d;
  if (InternetAddressList* de = g_mime_message_get_from(m.get());
      de && internet_address_list_length(de) > 0) {
    // FALSE asks for readable text instead of the encoded form used in headers. The string
    // returned is ours to free.
    if (char* texto = internet_address_list_to_string(de, nullptr, FALSE)) {
      correo.remitente = texto;
      g_free(texto);
    }
  }
  if (const char* id = g_mime_message_get_message_id(m.get())) correo.idMensaje = id;
  GMimeObject* cuerpo = g_mime_message_get_mime_part(m.get());
  if (!cuerpo) {
    // Headers and nothing else: an empty text.
    correo.partes.push_back({"text/plain", {}, {}, {}});
    return true;
  }
  Lector lector(correo.partes);
  if (!lector.lee(cuerpo, 0)) {
    error = lector.error;
    return false;
  }
  return true;
}

}  // namespace telvio
