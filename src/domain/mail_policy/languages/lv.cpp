// Latvian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kods", "kodu", "koda"};
constexpr std::string_view kKindWords[] = {"atlaides", "promo",  "pasūtījuma", "izsekošanas",  "pasta",
                                           "klienta",  "dāvanu", "produkta",   "rezervācijas", "kļūdas"};
constexpr std::string_view kCodeLinks[] = {"ir"};
constexpr std::string_view kCodeKeywords[] = {
    "verifikācijas kods", "verifikācijas kodu", "apstiprinājuma kods", "apstiprinājuma kodu", "pārbaudes kods",
    "pārbaudes kodu",     "drošības kods",      "drošības kodu",       "pieteikšanās kods",   "pieteikšanās kodu",
    "vienreizējais kods", "vienreizējo kodu",   "vienreizējā parole",  "vienreizējo paroli",  "jūsu kods ir"};
constexpr std::string_view kOrderKeywords[] = {"pasūtījuma numurs", "pasūtījuma nr",   "rēķina numurs",
                                               "rēķina nr",         "sūtījuma numurs", "izsekošanas numurs"};
constexpr std::string_view kLinkPhrases[] = {"ir jūsu", "ir"};
constexpr std::string_view kValidityMarkers[] = {"derīg"};
constexpr std::string_view kBareTimeUnits[] = {"minūt"};
constexpr DurationUnit kDurationUnits[] = {{"minūt", 60}, {"sekundes", 1}};

}  // namespace

constinit const LanguageWords kLatvian{.tag = "lv",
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
