// Oromo.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeKeywords[] = {
    "koodii mirkaneessaa",         "koodiin mirkaneessaa", "koodii mirkaneessuu", "koodii nageenyaa",
    "koodiin nageenyaa",           "koodii seensaa",       "koodii seenuu",       "koodii yeroo tokkoo",
    "jecha icciitii yeroo tokkoo", "koodiin keessan",      "koodiin kee"};
constexpr std::string_view kOrderKeywords[] = {"lakkoofsa ajajaa", "lakkoofsa ajaja", "lakk. ajajaa",
                                               "lakkoofsa nagahee", "lakkoofsa hordoffii"};

}  // namespace

constinit const LanguageWords kOromo{.tag = "om", .code_keywords = kCodeKeywords, .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
