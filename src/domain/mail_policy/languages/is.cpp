// Icelandic.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kóði", "kóða", "kóðinn", "kóðann", "kóðanum", "kóðans"};
constexpr std::string_view kKindWords[] = {"afsláttar", "afsláttur", "pöntunar",  "póst",           "gjafa",
                                           "kynningar", "tilboðs",   "rakningar", "viðskiptavinar", "vöru",
                                           "bókunar",   "villu",     "strika"};
constexpr std::string_view kCodeLinks[] = {"þinn", "er"};
// Stems, for every case of "kóði", with and without accents.
constexpr std::string_view kCodeKeywords[] = {
    "staðfestingarkóð", "stadfestingarkod", "öryggiskóð",      "oryggiskod",      "innskráningarkóð",
    "innskraningarkod", "auðkenningarkóð",  "audkenningarkod", "sannprófunarkóð", "einnota kóð",
    "einnota kod",      "einnota lykilorð", "kóðinn þinn er"};
constexpr std::string_view kOrderKeywords[] = {"pöntunarnúmer", "pontunarnumer", "reikningsnúmer", "sendingarnúmer",
                                               "rakningarnúmer"};
constexpr std::string_view kValidityMarkers[] = {"gildir", "gildur"};
constexpr std::string_view kBareTimeUnits[] = {"mínút"};
constexpr DurationUnit kDurationUnits[] = {{"mínút", 60}};

}  // namespace

constinit const LanguageWords kIcelandic{.tag = "is",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers,
                                         .bare_time_units = kBareTimeUnits,
                                         .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
