// Lithuanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kodas", "kodą", "kodo", "kodu"};
constexpr std::string_view kKindWords[] = {"nuolaidos", "promo",  "užsakymo", "sekimo",       "pašto",  "kliento",
                                           "dovanų",    "prekės", "produkto", "rezervacijos", "klaidos"};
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

}  // namespace

constinit const LanguageWords kLithuanian{.tag = "lt",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .link_phrases = kLinkPhrases,
                                          .validity_markers = kValidityMarkers,
                                          .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
