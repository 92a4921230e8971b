/*
 * Checks how memory figures are read and written out. Text in the format of /proc/meminfo goes
 * through analizaMeminfo, which gives a total in kB and a load in percent, or nothing when no
 * usable total is found; two formatting functions then turn those numbers into the strings to
 * show. Tables cover each step alone, a stored file covers them together, and the last test reads
 * the machine it runs on.
 */
#include "MemoriaSistema.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace {

struct CasoFisica {
  const char* nombre;
  qint64 kb;
  // Given in each case, so the result does not depend on the language of the machine running the
  // tests.
  QLocale idioma;
  QString esperado;
};

void PrintTo(const CasoFisica& c, std::ostream* os) { *os << c.nombre; }

class FormatoFisica : public ::testing::TestWithParam<CasoFisica> {};

TEST_P(FormatoFisica, AgrupaConElSeparadorDelIdioma) {
  const CasoFisica& c = GetParam();
  EXPECT_EQ(telvio::formatoMemoriaFisica(c.kb, c.idioma), c.esperado);
}

const QLocale kEspanol(QLocale::Spanish, QLocale::Spain);
const QLocale kIngles(QLocale::English, QLocale::UnitedStates);
const QLocale kAleman(QLocale::German, QLocale::Germany);
const QLocale kFrances(QLocale::French, QLocale::France);

// Four digits are grouped too, so 1024 gives "1.024" in Spanish, while 640 stays whole. The French
// case asks the locale for its separator, because it is a kind of space that may differ between Qt
// versions.
INSTANTIATE_TEST_SUITE_P(
    Casos, FormatoFisica,
    ::testing::Values(CasoFisica{"DosGigasEnEspanol", 2097152, kEspanol, QStringLiteral("2.097.152 KB")},
                      CasoFisica{"DosGigasEnIngles", 2097152, kIngles, QStringLiteral("2,097,152 KB")},
                      CasoFisica{"CuatroCifrasTambienSeAgrupan", 1024, kEspanol, QStringLiteral("1.024 KB")},
                      CasoFisica{"TresCifrasSinSeparador", 640, kEspanol, QStringLiteral("640 KB")},
                      CasoFisica{"DieciseisGigasEnAleman", 16318748, kAleman,
                                 QStringLiteral("16.318.748 KB")},
                      CasoFisica{"FrancesConSuEspacio", 8388608, kFrances,
                                 QStringLiteral("8") + kFrances.groupSeparator() + QStringLiteral("388") +
                                     kFrances.groupSeparator() + QStringLiteral("608 KB")},
                      CasoFisica{"Cero", 0, kIngles, QStringLiteral("0 KB")}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(FormatoCarga, NumeroBlancoYPorcentaje) {
  // A blank stands between number and sign. The range ends 0 and 100 are included, and 7 shows
  // that there is no padding.
  const std::pair<int, const char*> casos[] = {{45, "45 %"}, {0, "0 %"}, {100, "100 %"}, {7, "7 %"}};
  for (const auto& [porciento, esperado] : casos)
    EXPECT_EQ(telvio::formatoCargaMemoria(porciento), QString::fromLatin1(esperado)) << porciento;
}

struct CasoMeminfo {
  const char* nombre;
  const char* texto;
  // std::nullopt where the text gives no usable total.
  std::optional<telvio::EstadoMemoria> esperado;
};

void PrintTo(const CasoMeminfo& c, std::ostream* os) { *os << c.nombre; }

class Meminfo : public ::testing::TestWithParam<CasoMeminfo> {};

TEST_P(Meminfo, DaElTotalYLaCarga) {
  const CasoMeminfo& c = GetParam();
  EXPECT_EQ(telvio::analizaMeminfo(QString::fromLatin1(c.texto)), c.esperado);
}

// The load is the part of the total that is not available, rounded to the nearest whole: with 545
// of 1000 available, 45.5 becomes 46; with 546, 45.4 becomes 45. In MitadUsada MemFree would give
// 90, so the expected 50 shows that MemAvailable wins; without it, 500 free of 2000 gives 75.
// MemTotalX comes first to catch a match on the start of a key. A total of zero gives no value, as
// there is nothing to divide by.
INSTANTIATE_TEST_SUITE_P(
    Casos, Meminfo,
    ::testing::Values(
        CasoMeminfo{"MitadUsada", "MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 500 kB\n",
                    telvio::EstadoMemoria{1000, 50}},
        CasoMeminfo{"MediaUnidadRedondeaHaciaArriba", "MemTotal: 1000 kB\nMemAvailable: 545 kB\n",
                    telvio::EstadoMemoria{1000, 46}},
        CasoMeminfo{"PorDebajoDeLaMediaRedondeaHaciaAbajo", "MemTotal: 1000 kB\nMemAvailable: 546 kB\n",
                    telvio::EstadoMemoria{1000, 45}},
        CasoMeminfo{"SinMemAvailableUsaMemFree", "MemTotal: 2000 kB\nMemFree: 500 kB\n",
                    telvio::EstadoMemoria{2000, 75}},
        CasoMeminfo{"TodoLibre", "MemTotal: 800 kB\nMemAvailable: 800 kB\n", telvio::EstadoMemoria{800, 0}},
        CasoMeminfo{"ClaveParecidaNoCuenta", "MemTotalX: 5 kB\nMemTotal: 400 kB\nMemAvailable: 0 kB\n",
                    telvio::EstadoMemoria{400, 100}},
        CasoMeminfo{"SinTotal", "MemFree: 500 kB\n", std::nullopt},
        CasoMeminfo{"TotalCero", "MemTotal: 0 kB\nMemFree: 0 kB\n", std::nullopt},
        CasoMeminfo{"TotalIlegible", "MemTotal: mucho kB\nMemFree: 0 kB\n", std::nullopt},
        CasoMeminfo{"Vacio", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Meminfo, FicheroDeUnOrdenadorDeDosGigas) {
  QFile fichero(QStringLiteral(TELVIO_FIXTURES "/meminfo-2gb.txt"));
  ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
  const auto memoria = telvio::analizaMeminfo(QString::fromLatin1(fichero.readAll()));
  ASSERT_TRUE(memoria.has_value());
  // 2097152 kB is 2 x 1024 x 1024, the same figure as in DosGigasEnEspanol, this time coming out
  // of the parser.
  EXPECT_EQ(telvio::formatoMemoriaFisica(memoria->totalKB, kEspanol), QStringLiteral("2.097.152 KB"));
  EXPECT_EQ(telvio::formatoCargaMemoria(memoria->cargaPorciento), QStringLiteral("45 %"));
}

TEST(Meminfo, EsteOrdenadorDaCifrasRazonables) {
  const auto memoria = telvio::leeEstadoMemoria();
  ASSERT_TRUE(memoria.has_value());
  // The real figures are unknown, so only their ranges can be checked. The test needs a system
  // where the reading succeeds.
  EXPECT_GT(memoria->totalKB, 1024);
  EXPECT_GE(memoria->cargaPorciento, 0);
  EXPECT_LE(memoria->cargaPorciento, 100);
}

}  // namespace
