// Slovak.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódu", "kódom"};
constexpr std::string_view kKindWords[] = {"zľavový", "promo",      "objednávky", "sledovací", "zásielky",
                                           "poštový", "zákaznícky", "darčekový",  "produktu",  "rezervácie",
                                           "chyby",   "čiarový",    "qr"};
constexpr std::string_view kCodeLinks[] = {"je", "znie", "nižšie"};
constexpr std::string_view kCodeKeywords[] = {"overovací kód",    "potvrdzovací kód", "bezpečnostný kód",
                                              "prihlasovací kód", "jednorazový kód",  "autorizačný kód"};
constexpr std::string_view kOrderKeywords[] = {"číslo faktúry", "číslo zásielky", "sledovacie číslo"};
constexpr std::string_view kBareTimeUnits[] = {"sekúnd"};
constexpr DurationUnit kDurationUnits[] = {{"minút", 60}, {"sekúnd", 1}, {"hodín", 3600}, {"deň", 86400}};

}  // namespace

constinit const LanguageWords kSlovak{.tag = "sk",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
