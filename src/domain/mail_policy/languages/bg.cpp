// Bulgarian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода", "кодът"};
constexpr std::string_view kKindWords[] = {"pin",          "промо",      "пощенски", "поръчка",   "поръчката",
                                           "проследяване", "отстъпка",   "купон",    "клиентски", "подаръчен",
                                           "продукт",      "резервация", "грешка"};
constexpr std::string_view kCodeLinks[] = {"е"};
constexpr std::string_view kCodeKeywords[] = {
    "код за потвърждение",   "код за проверка",    "код за верификация",   "код за сигурност",   "код за вход",
    "код за удостоверяване", "потвърдителен код",  "еднократен код",       "еднократна парола",  "вашият код е",
    "кодът за потвърждение", "кодът за проверка",  "кодът за верификация", "кодът за сигурност", "кодът за вход",
    "еднократният код",      "еднократната парола"};
constexpr std::string_view kOrderKeywords[] = {"номер на поръчка", "номер на фактура", "номер за проследяване",
                                               "номер на пратка"};
constexpr std::string_view kLinkPhrases[] = {"е вашият"};
constexpr std::string_view kValidityMarkers[] = {"изтича"};

}  // namespace

constinit const LanguageWords kBulgarian{.tag = "bg",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .link_phrases = kLinkPhrases,
                                         .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
