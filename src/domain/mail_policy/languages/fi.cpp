// Finnish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodi", "koodin", "koodia", "koodilla", "koodisi", "koodiksi", "koodinne"};
constexpr std::string_view kKindWords[] = {
    "alennus",     "kampanja", "tilaus", "tilauksen", "seuranta", "seurannan", "posti", "asiakas", "asiakkaan", "lahja",
    "lahjakortin", "kuponki",  "tuote",  "tuotteen",  "varaus",   "varauksen", "virhe", "viiva",   "qr"};
constexpr std::string_view kCodeLinks[] = {"on", "oli"};
constexpr std::string_view kCodeKeywords[] = {"vahvistuskoodi", "varmennuskoodi",   "tunnistuskoodi",
                                              "turvakoodi",     "kirjautumiskoodi", "kertakäyttöinen koodi",
                                              "kertakoodi"};
constexpr std::string_view kOrderKeywords[] = {"tilausnumero", "laskun numero", "laskunumero", "seurantanumero",
                                               "viitenumero"};
constexpr std::string_view kLinkPhrases[] = {"on"};
constexpr std::string_view kValidityMarkers[] = {"voimassa", "vanhenee"};
constexpr std::string_view kBareTimeUnits[] = {"sekunt", "sekunn"};
constexpr DurationUnit kDurationUnits[] = {{"minuuttia", 60}, {"minuutin", 60},  {"minuutti", 60}, {"sekuntia", 1},
                                           {"sekunnin", 1},   {"sekunti", 1},    {"tuntia", 3600}, {"tunnin", 3600},
                                           {"tunti", 3600},   {"päivää", 86400}, {"päivän", 86400}};

}  // namespace

constinit const LanguageWords kFinnish{.tag = "fi",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
