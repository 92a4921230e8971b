# Writes the page's style sheet and script into a C++ header, as string
# constants, so that the report carries them without reading any file:
#   cmake -DESTILO=pagina.css -DGUION=pagina.js -DSALIDA=PaginaRecursos.h -P incrusta.cmake
# The style sheet loses its comments and line breaks (and the blanks that
# start a line): the page carries it as one line. The script goes as it is.
file(READ "${ESTILO}" estilo)
file(READ "${GUION}" guion)
string(REGEX REPLACE "/\\*[^*]*\\*/\n?" "" estilo "${estilo}")
string(REGEX REPLACE "\n *" "" estilo "${estilo}")
foreach(texto estilo guion)
  string(FIND "${${texto}}" ")recurso\"" cierre)
  if(NOT cierre EQUAL -1)
    message(FATAL_ERROR "${texto} holds the end mark of its C++ literal, )recurso\"")
  endif()
endforeach()
file(WRITE "${SALIDA}.nuevo"
  "// Made by informe/incrusta.cmake from informe/pagina.css and informe/pagina.js.\n"
  "#pragma once\n#include <string_view>\n\nnamespace telvio::recursos {\n\n"
  "inline constexpr std::string_view kEstilo = R\"recurso(${estilo})recurso\";\n\n"
  "inline constexpr std::string_view kGuion = R\"recurso(${guion})recurso\";\n\n"
  "}  // namespace telvio::recursos\n")
# Rewritten only when it changes, so that nothing is compiled again for nothing.
file(COPY_FILE "${SALIDA}.nuevo" "${SALIDA}" ONLY_IF_DIFFERENT)
file(REMOVE "${SALIDA}.nuevo")
