#include "Ordenes.h"

namespace telvio {

namespace {

// The option's name as the parser knows it: without its dashes and its "=value".
QString nombreOpcion(const QString& argumento) {
  return argumento.mid(argumento.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
}

bool esOpcion(const QString& argumento) {
  return argumento.size() > 1 && argumento.startsWith(QLatin1Char('-')) && argumento != QLatin1String("--");
}

}  // namespace

QStringList argumentos(int argc, char** argv) {
  QStringList r;
  for (int i = 0; i < argc; ++i) r << QString::fromLocal8Bit(argv[i]);
  if (r.isEmpty()) r << QString();  // the parser skips the program's name
  return r;
}

QCommandLineOption opcionAyuda() {
  return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

FalloOrden lee(QCommandLineParser& analizador, const QList<QCommandLineOption>& opciones,
               const QStringList& argumentos) {
  analizador.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  analizador.addOptions(opciones);
  if (analizador.parse(argumentos)) return {};
  // The parser tells its errors in English: the first option it could not
  // take is looked for on the line, where the options end at "--".
  auto opcion = [&](const QString& nombre) -> const QCommandLineOption* {
    for (const QCommandLineOption& o : opciones)
      if (o.names().contains(nombre)) return &o;
    return nullptr;
  };
  for (qsizetype i = 1; i < argumentos.size() && argumentos[i] != QLatin1String("--"); ++i) {
    const QString& a = argumentos[i];
    if (!esOpcion(a)) continue;
    const QCommandLineOption* o = opcion(nombreOpcion(a));
    if (!o) return {FalloOrden::Tipo::OpcionDesconocida, a};
    const bool conValor = !o->valueName().isEmpty();
    const bool igual = a.contains(QLatin1Char('='));
    if (!conValor && igual) return {FalloOrden::Tipo::OpcionDesconocida, a};  // "--json=1"
    // The value is the next argument, whatever it looks like.
    if (conValor && !igual && ++i == argumentos.size()) return {FalloOrden::Tipo::FaltaValor, a};
  }
  return {FalloOrden::Tipo::OpcionDesconocida, argumentos.back()};  // the parser found more than this
}

std::vector<std::string> posicionalesEnBytes(const QCommandLineParser& analizador, int argc, char** argv) {
  const QStringList leidos = argumentos(argc, argv);
  const QStringList posicionales = analizador.positionalArguments();
  std::vector<std::string> r;
  // They come in the order of the line: each is the first argument after
  // the previous one that reads as it.
  for (int i = 1; i < argc && r.size() < static_cast<std::size_t>(posicionales.size()); ++i)
    if (leidos[i] == posicionales[static_cast<qsizetype>(r.size())]) r.emplace_back(argv[i]);
  return r;
}

QString textoOpcionDesconocida(const QString& opcion) {
  return QStringLiteral("opci\u00f3n desconocida \u00ab%1\u00bb").arg(opcion);
}

bool pideUso(int argc, char** argv) {
  QCommandLineParser analizador;
  const QCommandLineOption ayuda = opcionAyuda();
  lee(analizador, {ayuda}, argumentos(argc, argv));  // the rest of the line is the program's
  return analizador.isSet(ayuda);
}

LineaOrdenes leeLineaOrdenes(const QStringList& argumentos) {
  QCommandLineParser analizador;
  const QCommandLineOption ayuda = opcionAyuda();
  const FalloOrden fallo = lee(analizador, {ayuda}, QStringList{QString()} + argumentos);
  if (analizador.isSet(ayuda)) return {LineaOrdenes::Accion::Ayuda, {}, {}};
  if (fallo) return {LineaOrdenes::Accion::Error, {}, textoOpcionDesconocida(fallo.opcion)};
  const QStringList ficheros = analizador.positionalArguments();
  if (ficheros.size() > 1)
    return {LineaOrdenes::Accion::Error,
            {},
            QStringLiteral("sobra \u00ab%1\u00bb: se abre un solo fichero de palabras").arg(ficheros[1])};
  return {LineaOrdenes::Accion::Ejecutar, ficheros.value(0), {}};
}

}  // namespace telvio
