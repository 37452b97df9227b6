// Igbo.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodu"};
constexpr std::string_view kKindWords[] = {"mbelata"};
constexpr std::string_view kCodeLinks[] = {"gị", "gi", "bụ", "bu"};
// With and without its dotted vowels.
constexpr std::string_view kCodeKeywords[] = {"koodu nkwenye", "koodu nchekwa", "koodu nbanye",     "koodu ịbanye",
                                              "koodu ibanye",  "koodu otu oge", "paswọọdụ otu oge", "paswoodu otu oge",
                                              "koodu gị bụ",   "koodu gi bu"};
constexpr std::string_view kOrderKeywords[] = {"nọmba ịtụ", "nomba itu", "nọmba nsochi", "nomba nsochi",
                                               "nọmba akwụkwọ ọnụahịa"};

}  // namespace

constinit const LanguageWords kIgbo{.tag = "ig",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .code_links = kCodeLinks,
                                    .code_keywords = kCodeKeywords,
                                    .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
