// Any bytes from the teacher's mailbox as one mail: the report reads it as a
// results mail, another mail or a broken one, never crashes, and whatever it
// takes in gives figures within 0..100 and a page it can write.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Informe.h"
#include "PaginaInforme.h"
#include "Propiedades.h"
#include "TablaInforme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace telvio;
  Informe informe;
  informe.anade(std::string_view(reinterpret_cast<const char*>(datos), largo));
  fuzz::exige(informe.leidos() == 1, "one mail read");
  for (const std::string& fichero : informe.ficheros()) {
    const InformeFichero f = informe.calcula(fichero);
    for (const auto& a : f.alumnos) {
      fuzz::exige(a.pa >= 0 && a.pa <= 100 && a.pf >= 0 && a.pf <= 100, "percentages within 0..100");
    }
    const std::string html = paginaInforme(f);
    fuzz::exige(html.find("<script") == html.rfind("<script"), "no script but the page's own ever gets in");
    tablaInforme(f);
  }
  return 0;
}
