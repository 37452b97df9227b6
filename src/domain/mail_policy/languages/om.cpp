// Oromo.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodii", "koodiin"};
constexpr std::string_view kKindWords[] = {"hir", "ajajaa", "ajaja", "hordoffii"};
constexpr std::string_view kCodeLinks[] = {"keessan", "kee"};
constexpr std::string_view kCodeKeywords[] = {
    "koodii mirkaneessaa",         "koodiin mirkaneessaa", "koodii mirkaneessuu", "koodii nageenyaa",
    "koodiin nageenyaa",           "koodii seensaa",       "koodii seenuu",       "koodii yeroo tokkoo",
    "jecha icciitii yeroo tokkoo", "koodiin keessan",      "koodiin kee"};
constexpr std::string_view kOrderKeywords[] = {"lakkoofsa ajajaa", "lakkoofsa ajaja", "lakk. ajajaa",
                                               "lakkoofsa nagahee", "lakkoofsa hordoffii"};

}  // namespace

constinit const LanguageWords kOromo{.tag = "om",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
