// The sign-in with an access token as the servers answer it, recorded:
// Exchange Online (XOAUTH2 only, SASL-IR) and Gmail (its refusal as Google
// documents it), and a server that offers OAUTHBEARER alone without SASL-IR.
#include <gtest/gtest.h>

#include <optional>

#include "CanalGrabado.h"
#include "OAuth2.h"
#include "SesionImap.h"

namespace telvio::imap {
namespace {

// Plays a recorded server dialogue to a SesionImap through a CanalGrabado and checks the mechanism
// that entradaToken picks, the exact text the client sends and the words of a refusal. Each
// CasoEntrada holds one server's script; the parameterised test puts the CAPABILITY answer before
// it, signs in and compares. The order is fixed: the capabilities are asked for as T1, because the
// choice of mechanism depends on them, and AUTHENTICATE follows as T2.
constexpr const char* kUsuario = "profesora@colegio.example";
constexpr const char* kToken = "ya29.token-de-prueba";
constexpr int kPuerto = 993;

// {"status":"401","schemes":"bearer mac","scope":"https://mail.google.com/"}, as Google's XOAUTH2 page gives
// it.
constexpr const char* kDesafioGoogle =
    "eyJzdGF0dXMiOiI0MDEiLCJzY2hlbWVzIjoiYmVhcmVyIG1hYyIsInNjb3BlIjoiaHR0cHM6Ly9tYWlsLmdvb2dsZS5jb20vIn0K";
// {"status":"invalid_token","schemes":"bearer","scope":"mail"}
constexpr const char* kDesafioInvalido =
    "eyJzdGF0dXMiOiJpbnZhbGlkX3Rva2VuIiwic2NoZW1lcyI6ImJlYXJlciIsInNjb3BlIjoibWFpbCJ9";

// Built with the functions of OAuth2.h instead of written out, so the cases check where the
// response goes in the dialogue, not how it is encoded.
std::string xoauth2() { return respuestaXoauth2(kUsuario, kToken); }
std::string oauthbearer() { return respuestaOauthbearer(kUsuario, "imap.colegio.example", kPuerto, kToken); }

struct CasoEntrada {
  const char* nombre;
  std::string servidor;  // after the CAPABILITY answer
  const char* capacidades;
  std::string enviado;  // after "T1 CAPABILITY\r\n"
  std::string error;    // TokenRechazado's words; empty: signed in
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoEntrada; a failure then shows the case's name instead of the bytes of the struct.
void PrintTo(const CasoEntrada& c, std::ostream* os) { *os << c.nombre; }

class EntradaConToken : public ::testing::TestWithParam<CasoEntrada> {};

TEST_P(EntradaConToken, EligeElMecanismoYDaLasPalabrasDelServidor) {
  const CasoEntrada& c = GetParam();
  CanalGrabado canal(
      std::string("* CAPABILITY ") + c.capacidades + "\r\nT1 OK Pre-login capabilities.\r\n" + c.servidor, 7);
  SesionImap sesion(canal);
  const std::optional<EntradaToken> entrada = entradaToken(sesion.capacidades());
  ASSERT_TRUE(entrada);
  // Stays empty unless TokenRechazado is thrown, so a case with an empty error also asserts that
  // the sign-in succeeded. An exception of another type is not caught here and fails the test.
  std::string error;
  try {
    sesion.autenticaConToken(*entrada, kUsuario, "imap.colegio.example", kPuerto, kToken);
  } catch (const TokenRechazado& e) {
    error = e.what();
  }
  EXPECT_EQ(error, c.error);
  // With SASL-IR the response shares the AUTHENTICATE line; without it, it waits for the server's
  // "+ ". A refusal sent as a challenge needs one more client line before the tagged NO arrives:
  // an empty one for XOAUTH2, AQ== for OAUTHBEARER.
  EXPECT_EQ(canal.enviado, "T1 CAPABILITY\r\n" + c.enviado);
  // The token is a credential, and the exception's text is meant to be shown, so it must not quote
  // it.
  EXPECT_EQ(error.find(kToken), std::string::npos);
}

// Gmail offers both mechanisms and XOAUTH2 is the one expected. The lower-case auth=oauthbearer
// requires a comparison that ignores case. An expected error joins the text of the tagged NO and
// the challenge's status with "; ". The names become test names, so they may hold only ASCII
// letters, digits and underscores, and none may repeat.
INSTANTIATE_TEST_SUITE_P(
    Servidores, EntradaConToken,
    ::testing::Values(
        CasoEntrada{"ExchangeOnlineXoauth2EnLaMismaLinea", "T2 OK AUTHENTICATE completed.\r\n",
                    "IMAP4rev1 AUTH=PLAIN AUTH=XOAUTH2 SASL-IR UIDPLUS MOVE ID UNSELECT CHILDREN IDLE "
                    "NAMESPACE LITERAL+",
                    "T2 AUTHENTICATE XOAUTH2 " + xoauth2() + "\r\n", ""},
        CasoEntrada{"GmailRechazaConSuDesafio",
                    std::string("+ ") + kDesafioGoogle +
                        "\r\nT2 NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)\r\n",
                    "IMAP4rev1 UNSELECT IDLE NAMESPACE QUOTA ID XLIST CHILDREN X-GM-EXT-1 XYZZY SASL-IR "
                    "AUTH=XOAUTH2 AUTH=PLAIN AUTH=PLAIN-CLIENTTOKEN AUTH=OAUTHBEARER AUTH=XOAUTH",
                    "T2 AUTHENTICATE XOAUTH2 " + xoauth2() + "\r\n\r\n",
                    "NO [AUTHENTICATIONFAILED] Invalid credentials (Failure); 401"},
        CasoEntrada{"SoloOauthbearerSinSaslIr", "+ \r\nT2 OK Logged in\r\n", "IMAP4rev1 auth=oauthbearer",
                    "T2 AUTHENTICATE OAUTHBEARER\r\n" + oauthbearer() + "\r\n", ""},
        CasoEntrada{"OauthbearerRechazadoSeCierraConCtrlA",
                    std::string("+ \r\n+ ") + kDesafioInvalido +
                        "\r\nT2 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n",
                    "IMAP4rev1 AUTH=OAUTHBEARER",
                    "T2 AUTHENTICATE OAUTHBEARER\r\n" + oauthbearer() + "\r\nAQ==\r\n",
                    "NO [AUTHENTICATIONFAILED] Authentication failed.; invalid_token"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// SASL-IR only says how a response may be sent; without one of the two token mechanisms there is
// no entry, and an empty list is no error.
TEST(EntradaConToken, ServidorSinNingunoDeLosDos) {
  EXPECT_FALSE(entradaToken({"IMAP4REV1", "AUTH=PLAIN", "SASL-IR"}));
  EXPECT_FALSE(entradaToken({}));
}

}  // namespace
}  // namespace telvio::imap
