// Czech.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódu", "kódem"};
constexpr std::string_view kKindWords[] = {
    "slevový", "promo",    "objednávky", "sledovací", "zásilky", "poštovní", "zákaznický", "zákazníka", "dárkový",
    "kupónu",  "produktu", "rezervace",  "chyby",     "čárový",  "qr",       "zdrojový",   "poukázky"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "mobil", "číslo", "volejte"};
constexpr std::string_view kCodeLinks[] = {"je", "zní", "níže"};
constexpr std::string_view kCodeKeywords[] = {"ověřovací kód",    "potvrzovací kód", "bezpečnostní kód",
                                              "přihlašovací kód", "jednorázový kód", "autorizační kód",
                                              "váš kód je"};
constexpr std::string_view kOrderKeywords[] = {"číslo objednávky", "číslo faktury", "číslo zásilky", "sledovací číslo"};
constexpr std::string_view kLinkPhrases[] = {"je váš", "je"};
constexpr std::string_view kValidityMarkers[] = {"platn", "platí", "vyprší"};
constexpr DurationUnit kDurationUnits[] = {{"minutu", 60},   {"hodin", 3600}, {"hodiny", 3600},
                                           {"hodinu", 3600}, {"dní", 86400},  {"dny", 86400}};

}  // namespace

constinit const LanguageWords kCzech{.tag = "cs",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .validity_markers = kValidityMarkers,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
