// Galician.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"código", "codigo"};
constexpr std::string_view kKindWords[] = {"encarga", "agasallo"};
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

}  // namespace

constinit const LanguageWords kGalician{.tag = "gl",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
