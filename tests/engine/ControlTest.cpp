// The window's controls as the exercise names them: each has the name it has
// on the window, and the numbered ones are reached by number within range.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "Ventana.h"

namespace telvio {
namespace {

// Checks the round trip from control to name and back, which holds only if no two controls share a
// name.
TEST(ControlTest, EachControlHasItsOwnNameAndIsFoundByIt) {
  std::set<std::string_view> vistos;
  // Relies on the Control values running from 0 to kNumControles - 1 without gaps.
  for (int i = 0; i < kNumControles; ++i) {
    const auto c = static_cast<Control>(i);
    const std::string_view nombre = nombreControl(c);
    EXPECT_FALSE(nombre.empty());
    EXPECT_TRUE(vistos.insert(nombre).second) << nombre;
    EXPECT_EQ(controlLlamado(nombre), c) << nombre;
  }
  // One past the last answer field, then a wrong case: the lookup is exact.
  EXPECT_EQ(controlLlamado("RichEdit8"), std::nullopt);
  EXPECT_EQ(controlLlamado("richedit1"), std::nullopt);
}

TEST(ControlTest, NumberedControlsByNumber) {
  struct Caso {
    Control (*de)(int);
    const char* prefijo;
    // The numbers in the control names, not the arguments, which start at 1 for each function.
    int primero, ultimo;
  };
  // Both counters use "Label": contadorAciertos(1) is Label8, since 8 + 1 - 1 = 8, and
  // contadorAciertos(7) is Label14.
  const Caso casos[] = {
      {campoRespuesta, "RichEdit", 1, 7}, {casilla, "JCheck", 1, 14},
      {barraFallos, "ProgressBar", 1, 7}, {contadorFallos, "Label", 1, 7},
      {contadorAciertos, "Label", 8, 14},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.prefijo);
    for (int n = 1; n <= caso.ultimo - caso.primero + 1; ++n)
      EXPECT_EQ(nombreControl(caso.de(n)), caso.prefijo + std::to_string(caso.primero + n - 1));
    EXPECT_THROW(caso.de(0), std::out_of_range);
    // The first argument past the range: 8 for Label8 to Label14 (14 - 8 + 2), 15 for the JCheck
    // boxes.
    EXPECT_THROW(caso.de(caso.ultimo - caso.primero + 2), std::out_of_range);
  }
}

TEST(ControlTest, OnlyAnswerFieldsHaveACategory) {
  for (int k = 1; k <= kNumCategorias; ++k) EXPECT_EQ(categoriaDeCampo(campoRespuesta(k)), k);
  // 0 can stand for no category because categories count from 1; Label7 shows that a number in the
  // name does not make one.
  for (Control c : {Control::Corregir, Control::JCheck1, Control::Label7, Control::muybien})
    EXPECT_EQ(categoriaDeCampo(c), 0) << nombreControl(c);
}

}  // namespace
}  // namespace telvio
