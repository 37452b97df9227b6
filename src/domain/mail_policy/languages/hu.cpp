// Hungarian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódot", "kóddal", "kódja", "kódját", "kódod", "kódodat", "kódunk"};
constexpr std::string_view kKindWords[] = {"kedvezmény", "kedvezményes", "kupon",        "promóciós", "promo",
                                           "rendelési",  "rendelés",     "nyomkövetési", "követési",  "csomag",
                                           "ügyfél",     "ajándék",      "termék",       "foglalási", "hiba",
                                           "vonal",      "qr",           "meghívó",      "ajánló"};
constexpr std::string_view kCodeLinks[] = {"a", "az"};
constexpr std::string_view kCodeKeywords[] = {"ellenőrző kód",      "ellenőrzőkód",           "megerősítő kód",
                                              "biztonsági kód",     "hitelesítő kód",         "belépési kód",
                                              "bejelentkezési kód", "egyszer használatos kód"};
constexpr std::string_view kOrderKeywords[] = {"rendelésszám", "rendelési szám", "rendelés száma", "számlaszám",
                                               "nyomkövetési szám"};
constexpr std::string_view kLinkPhrases[] = {"az", "a"};
constexpr std::string_view kValidityMarkers[] = {"érvényes", "lejár"};
constexpr std::string_view kBareTimeUnits[] = {"perc"};
constexpr DurationUnit kDurationUnits[] = {{"percig", 60}, {"percen", 60},  {"perc", 60},     {"másodperc", 1},
                                           {"óra", 3600},  {"óráig", 3600}, {"napig", 86400}, {"nap", 86400}};

}  // namespace

constinit const LanguageWords kHungarian{.tag = "hu",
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
