// Cebuano.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"diskwento"};
constexpr std::string_view kCodeLinks[] = {"nimo", "kay", "mao"};
constexpr std::string_view kCodeKeywords[] = {"code sa pagpamatuod", "code sa pagkumpirma", "code sa pag-kumpirma",
                                              "code sa seguridad",   "code sa pagsulod",    "ang imong code kay",
                                              "ang imong code mao"};
constexpr std::string_view kOrderKeywords[] = {"numero sa order", "numero sa invoice", "numero sa pagsubay"};

}  // namespace

constinit const LanguageWords kCebuano{.tag = "ceb",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
