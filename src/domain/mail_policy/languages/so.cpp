// Somali.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodh",     "koodhka",    "koodka",   "koodhkaaga",
                                           "koodkaaga", "koodhkaagu", "koodkaagu"};
constexpr std::string_view kKindWords[] = {"dhimista", "dhimis", "dalabka", "raadraaca", "boostada"};
constexpr std::string_view kCodeLinks[] = {"waa"};
constexpr std::string_view kCodeKeywords[] = {"koodhka xaqiijinta", "koodka xaqiijinta",  "koodhkaaga xaqiijinta",
                                              "koodhka hubinta",    "koodka hubinta",     "koodhka amniga",
                                              "koodka amniga",      "koodhka galitaanka", "koodhka gelitaanka",
                                              "koodhkaagu waa",     "koodkaagu waa"};
constexpr std::string_view kOrderKeywords[] = {"lambarka dalabka", "nambarka dalabka", "lambarka biilka",
                                               "lambarka qaansheegta", "lambarka raadraaca"};

}  // namespace

constinit const LanguageWords kSomali{.tag = "so",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
