// Macedonian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодот"};
constexpr std::string_view kKindWords[] = {"попуст", "промо",   "поштенски", "нарачка",     "нарачката", "следење",
                                           "купон",  "подарок", "производ",  "резервација", "грешка"};
constexpr std::string_view kCodeLinks[] = {"е"};
constexpr std::string_view kCodeKeywords[] = {"код за верификација", "кодот за верификација", "верификациски код",
                                              "код за потврда",      "кодот за потврда",      "безбедносен код",
                                              "сигурносен код",      "код за најава",         "кодот за најава",
                                              "еднократна лозинка",  "вашиот код е"};
constexpr std::string_view kOrderKeywords[] = {"број на нарачка",   "број на нарачката", "број на фактура",
                                               "број на фактурата", "број за следење",   "број на пратка",
                                               "број на пратката"};
constexpr std::string_view kValidityMarkers[] = {"валид"};

}  // namespace

constinit const LanguageWords kMacedonian{.tag = "mk",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
