// Yoruba.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodu", "kóòdù"};
constexpr std::string_view kCodeLinks[] = {"rẹ", "ni"};
constexpr std::string_view kCodeKeywords[] = {"koodu ijẹrisi", "koodu ijerisi", "koodu ìjẹ́rìísí", "kóòdù ìjẹ́rìísí",
                                              "koodu imudaju", "kóòdù ìmúdájú", "koodu aabo",     "kóòdù ààbò",
                                              "koodu iwọle",   "kóòdù ìwọlé",   "koodu rẹ ni",    "kóòdù rẹ ni"};
constexpr std::string_view kOrderKeywords[] = {"nọmba aṣẹ", "nọ́mbà àṣẹ", "nọmba ibere", "nọmba iwe-owo", "nọmba ipasẹ"};

}  // namespace

constinit const LanguageWords kYoruba{.tag = "yo",
                                      .code_words = kCodeWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
