// Lithuanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kodas", "kodą", "kodo", "kodu", "koda"};
constexpr std::string_view kKindWords[] = {"nuolaidos", "promo",  "užsakymo", "sekimo",       "pašto",  "kliento",
                                           "dovanų",    "prekės", "produkto", "rezervacijos", "klaidos"};
constexpr std::string_view kNumberWords[] = {"telefonas",   "telefonu", "tel",      "numeris",
                                             "skambinkite", "mob",      "mobilusis"};
constexpr std::string_view kCodeLinks[] = {"yra"};
constexpr std::string_view kCodeKeywords[] = {
    "patvirtinimo kodas", "patvirtinimo kodą", "patikrinimo kodas",        "patikrinimo kodą",
    "saugos kodas",       "saugos kodą",       "prisijungimo kodas",       "prisijungimo kodą",
    "vienkartinis kodas", "vienkartinį kodą",  "vienkartinis slaptažodis", "vienkartinį slaptažodį",
    "jūsų kodas"};
constexpr std::string_view kOrderKeywords[] = {
    "užsakymo numeris",      "užsakymo nr",     "sąskaitos numeris", "sąskaitos faktūros numeris",
    "sąskaitos faktūros nr", "siuntos numeris", "sekimo numeris"};
constexpr std::string_view kLinkPhrases[] = {"yra jūsų"};
constexpr std::string_view kValidityMarkers[] = {"galioja"};
constexpr DurationUnit kDurationUnits[] = {{"minuč", 60}};
constexpr std::string_view kNoticeKeywords[] = {"prisijungta iš naujo įrenginio",
                                                "prisijungėte iš naujo įrenginio",
                                                "kažkas prisijungė",
                                                "prie jūsų paskyros prisijungta",
                                                "neįprastas prisijungimas",
                                                "įtartinas prisijungimas",
                                                "įtartinas bandymas prisijungti",
                                                "bandymas prisijungti buvo užblokuotas",
                                                "užblokavome bandymą prisijungti",
                                                "nesėkmingas bandymas prisijungti",
                                                "nesėkmingi bandymai prisijungti",
                                                "pridėtas naujas įrenginys",
                                                "naujas įrenginys buvo pridėtas",
                                                "slaptažodis pakeistas",
                                                "jūsų slaptažodis buvo pakeistas",
                                                "slaptažodis buvo pakeistas",
                                                "slaptažodis buvo atkurtas",
                                                "slaptažodis atkurtas",
                                                "slaptažodis buvo iš naujo nustatytas",
                                                "el. pašto adresas pakeistas",
                                                "el. pašto adresas buvo pakeistas",
                                                "pridėtas telefono numeris",
                                                "telefono numeris buvo pridėtas",
                                                "telefono numeris pakeistas",
                                                "telefono numeris buvo pakeistas",
                                                "autentifikavimas išjungtas",
                                                "patvirtinimas išjungtas",
                                                "patvirtinimas buvo išjungtas",
                                                "autentifikavimas buvo išjungtas",
                                                "pridėtas saugos raktas",
                                                "saugos raktas buvo pridėtas",
                                                "paskyra užblokuota",
                                                "jūsų paskyra užblokuota",
                                                "paskyra buvo užblokuota",
                                                "paskyra sustabdyta",
                                                "paskyra buvo sustabdyta",
                                                "paskyra išjungta",
                                                "paskyra buvo išjungta",
                                                "paskyra deaktyvuota",
                                                "naujas prisijungimas prie",
                                                "aptiktas naujas prisijungimas",
                                                "pastebėjome naują prisijungimą"};
constexpr std::string_view kRequestPhrases[] = {"paprašėte",
                                                "jūs prašėte",
                                                "gavome prašymą",
                                                "gavome jūsų prašymą",
                                                "gavome užklausą",
                                                "norėdami prisijungti",
                                                "kad prisijungtumėte",
                                                "norėdami atkurti",
                                                "slaptažodžiui atkurti",
                                                "norėdami patvirtinti",
                                                "kad patvirtintumėte",
                                                "norėdami tęsti",
                                                "norėdami užbaigti",
                                                "norėdami užsiregistruoti"};

constexpr DigitWord kDigitWords[] = {{"nulis", '0'}, {"vienas", '1'}, {"du", '2'}, {"trys", '3'}, {"keturi", '4'},
    {"penki", '5'}, {"šeši", '6'}, {"septyni", '7'}, {"aštuoni", '8'}, {"devyni", '9'}};

}  // namespace

constinit const LanguageWords kLithuanian{.tag = "lt",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .number_words = kNumberWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .link_phrases = kLinkPhrases,
                                          .validity_markers = kValidityMarkers,
                                          .duration_units = kDurationUnits,
                                          .notice_keywords = kNoticeKeywords,
                                          .request_phrases = kRequestPhrases,
                                          .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
