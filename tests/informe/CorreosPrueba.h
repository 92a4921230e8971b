#pragma once
// Results mails as the program itself composes them, for the report's tests,
// the IMAP test's mailbox and the benchmark.

#include <string>

#include "ComposicionCorreo.h"
#include "Ejercicio.h"
#include "FormatoResultados.h"
#include "ResultadosCsv.h"
#include "Texto.h"

namespace telvio::prueba {

// A pupil's exercise on a file of `palabras` words (at most 14) with LEXEMA
// and SUFIJO solutions; `aciertos` of the 2·palabras answers are right, the
// first ones in word order. Texts Windows-1252.
inline Ejercicio ejercicioDe(const std::string& alumno, const std::string& grupo, int palabras,
                             int aciertos) {
  Ejercicio e;
  e.NombreAlumno = alumno;
  e.CursoAlumno = grupo;
  e.NumPalabras = palabras;
  int n = 0;
  for (int w = 1; w <= palabras; ++w) {
    e.Palabras[w] = "palabra" + std::to_string(w);
    e.Resuelta[w] = true;
    for (int k : {1, 4}) {
      e.Soluciones[k][w] = "s" + std::to_string(w) + "k" + std::to_string(k);
      e.Respuestas[k][w] = n++ < aciertos ? e.Soluciones[k][w] : "mal";
      e.Corregidas[k][w] = corrigeRespuesta(e.Soluciones[k][w], e.Respuestas[k][w]);
    }
  }
  return e;
}

// The whole message as the client sends it; `fecha` is the Date header. Each
// call gives a mail of its own Message-ID, as the client does.
inline std::string correoResultados(const Ejercicio& e, const std::string& fichero, const std::string& fecha,
                                    bool conAdjunto = true, int pa = 0, int pf = 0) {
  DatosMensaje d;
  d.remitente = "telvio@colegio.example";
  d.destinatarios = {"profesora@colegio.example"};
  d.asunto = std::string(kPrefijoAsunto) + "15/12/26 10:31";
  d.cuerpo = cp1252AUtf8(lineaResultados(e.NombreAlumno, e.CursoAlumno, resumenResultados(fichero, pa, pf)) +
                         "\r\n");
  d.fecha = fecha;
  static int numero = 0;
  d.idMensaje = "<prueba." + std::to_string(++numero) + "@colegio.example>";
  if (conAdjunto) {
    d.adjuntos.push_back({nombreAdjunto(fichero, e.NombreAlumno), std::string(kTipoAdjunto),
                          csvResultados(e, fichero, "2026-12-15 10:31:05")});
  }
  return componeMensaje(d);
}

}  // namespace telvio::prueba
