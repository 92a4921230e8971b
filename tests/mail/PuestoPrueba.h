#pragma once
// A pupil's seat for the mail tests: the engine with its window and the mail
// client the main window gives it, so a send goes the whole way a press of
// "Enviar correo" goes (Motor::CorreoClick, CorreoQt, its worker thread).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <vector>

#include "CorreoQt.h"
#include "Motor.h"
#include "Texto.h"
#include "VentanaMinima.h"

namespace telvio::prueba {

inline constexpr const char* kAlumno =
    "Mar\xED"
    "a Pe\xF1"
    "a";  // Windows-1252, as typed
inline constexpr const char* kCurso =
    "6\xBA"
    "B";

struct Puesto {
  // Settings from `fuente`; without it, from the INI files, as on a pupil's computer.
  explicit Puesto(ClienteSmtps::FuenteAjustes fuente, const std::string& alumno = kAlumno,
                  const std::string& curso = kCurso)
      : correo(&ventanaQt, std::move(fuente)), motor(ventana, &correo, "/tmp") {
    motor.BitBtn1Click(alumno, curso);
  }
  explicit Puesto(const std::string& alumno = kAlumno, const std::string& curso = kCurso)
      : correo(&ventanaQt), motor(ventana, &correo, "/tmp") {
    motor.BitBtn1Click(alumno, curso);
  }

  // A two-word file, both words answered and corrected: three of the four
  // answers right (GÉNERO of the first word wrong), or all four with `todoBien`.
  void analizaDosPalabras(bool todoBien = false) {
    QFile f(carpeta.filePath("prueba.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "ni\xF1"
        "as\nLEXEMA: ni\xF1\nG\xC9NERO: a\n*\ndeshacer\nPREFIJO: des\nLEXEMA: hac\n*\n");
    f.close();
    motor.cargaFichero(f.fileName().toStdString());
    Ejercicio& e = motor.estado();
    ASSERT_EQ(e.NumPalabras, 2);
    e.Respuestas[1][1] = "ni\xF1";
    e.Respuestas[6][1] = todoBien ? "a" : "o";
    e.Respuestas[2][2] = "des";
    e.Respuestas[1][2] = "hac";
    motor.corrigePalabra(1);
    motor.corrigePalabra(2);
  }

  bool enviado() const { return motor.estado().ResultadosEnviados; }
  std::string ultimoError() const {
    return ventana.errores.empty() ? "<sin error>" : cp1252AUtf8(ventana.errores.back());
  }
  std::vector<std::string> memo(const std::string& nombre) {
    std::vector<std::string> lineas;
    for (const auto& l : ventana.memos[nombre]) lineas.push_back(cp1252AUtf8(l));
    return lineas;
  }

  QTemporaryDir carpeta;
  QWidget ventanaQt;
  VentanaMinima ventana;
  CorreoQt correo;
  Motor motor;
};

}  // namespace telvio::prueba
