// Tatar.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодны", "кодын", "кодыгыз"};
constexpr std::string_view kKindWords[] = {"ташлама"};
// Stems, for "коды", "кодыгыз".
constexpr std::string_view kCodeKeywords[] = {
    "раслау код",        "тикшерү код",          "куркынычсызлык код",   "керү код",
    "бер тапкырлык код", "бер тапкырлык серсүз", "бер тапкырлык пароль", "сезнең кодыгыз"};
constexpr std::string_view kOrderKeywords[] = {"заказ номеры", "счет-фактура номеры", "күзәтү номеры"};
constexpr std::string_view kValidityMarkers[] = {"гамәлдә"};

}  // namespace

constinit const LanguageWords kTatar{.tag = "tt",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
