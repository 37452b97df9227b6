// Romanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"cod", "codul", "codului"};
constexpr std::string_view kKindWords[] = {"reducere", "promoțional", "promotional", "comenzii", "comandă", "urmărire",
                                           "urmarire", "poștal",      "postal",      "client",   "cadou",   "cupon",
                                           "produs",   "rezervare",   "eroare",      "bare",     "qr"};
constexpr std::string_view kCodeLinks[] = {"este", "e"};
constexpr std::string_view kCodeKeywords[] = {"cod de verificare",   "codul de verificare",  "codul tău de verificare",
                                              "cod de confirmare",   "codul de confirmare",  "cod de securitate",
                                              "codul de securitate", "cod de autentificare", "codul de autentificare",
                                              "codul tău este",      "codul dvs. este",      "parolă unică"};
constexpr std::string_view kOrderKeywords[] = {"număr de comandă", "numărul de comandă", "numărul comenzii",
                                               "număr comandă",    "număr factură",      "numărul facturii",
                                               "număr de urmărire"};
constexpr std::string_view kLinkPhrases[] = {"este"};
constexpr std::string_view kValidityMarkers[] = {"valabil", "expiră"};
constexpr std::string_view kBareTimeUnits[] = {"secund"};
// From twenty on a number is joined to its unit by "de" ("30 de minute").
constexpr DurationUnit kDurationUnits[] = {{"secunde", 1},      {"secundă", 1},       {"zile", 86400},
                                           {"de minute", 60},   {"de secunde", 1},    {"de ore", 3600},
                                           {"de zile", 86400}};

}  // namespace

constinit const LanguageWords kRomanian{.tag = "ro",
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
