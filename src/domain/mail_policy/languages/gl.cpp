// Galician.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"código", "codigo"};
constexpr std::string_view kKindWords[] = {"encarga", "agasallo"};
constexpr std::string_view kNumberWords[] = {"teléfono", "telefono", "móbil", "número", "chama", "chame"};
constexpr std::string_view kCodeLinks[] = {"é"};
// Its other labels are the Spanish and Portuguese ones; with and without accents.
constexpr std::string_view kCodeKeywords[] = {"código de seguranza",
                                              "codigo de seguranza",
                                              "codigo de verificacion",
                                              "codigo de confirmacion",
                                              "código dun só uso",
                                              "contrasinal dun só uso",
                                              "teu código é"};
constexpr std::string_view kOrderKeywords[] = {"número de encarga", "número da encarga", "numero de encarga",
                                               "número de seguimento"};
constexpr std::string_view kNoticeKeywords[] = {"iniciouse sesión",
                                                "iniciouse a sesión",
                                                "alguén iniciou sesión",
                                                "inicio de sesión inusual",
                                                "inicio de sesión sospeitoso",
                                                "intento de inicio de sesión bloqueado",
                                                "engadiuse un novo dispositivo",
                                                "o contrasinal cambiouse",
                                                "cambiouse o contrasinal",
                                                "contrasinal cambiado",
                                                "restableceuse o contrasinal",
                                                "cambiouse o enderezo de correo",
                                                "o enderezo de correo electrónico cambiouse",
                                                "engadiuse un número de teléfono",
                                                "cambiouse o número de teléfono",
                                                "verificación en dous pasos desactivada",
                                                "desactivouse a verificación",
                                                "engadiuse unha chave de seguranza",
                                                "a conta foi suspendida",
                                                "conta suspendida",
                                                "a conta foi bloqueada",
                                                "a conta foi desactivada",
                                                "conta desactivada",
                                                "novo inicio de sesión na",
                                                "novo inicio de sesión en",
                                                "novo inicio de sesión detectado",
                                                "novo inicio de sesion na",
                                                "detectamos un novo inicio de sesión"};
constexpr std::string_view kRequestPhrases[] = {"solicitaches",
                                                "pediches",
                                                "recibimos unha solicitude",
                                                "recibimos a túa solicitude",
                                                "para iniciar sesión",
                                                "para acceder",
                                                "para restablecer",
                                                "para verificar",
                                                "para confirmar",
                                                "para continuar",
                                                "para completar",
                                                "para rexistrarte"};

constexpr DigitWord kDigitWords[] = {{"cero", '0'}, {"un", '1'}, {"unha", '1'}, {"dous", '2'}, {"dúas", '2'},
    {"tres", '3'}, {"catro", '4'}, {"cinco", '5'}, {"seis", '6'}, {"sete", '7'}, {"oito", '8'}, {"nove", '9'}};

}  // namespace

constinit const LanguageWords kGalician{.tag = "gl",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
