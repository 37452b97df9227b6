// Ukrainian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "коду", "кодом", "коді"};
constexpr std::string_view kKindWords[] = {"pin",        "знижковий",   "подарунковий", "промо",   "поштовий",
                                           "замовлення", "відстеження", "відправлення", "знижки",  "купона",
                                           "клієнта",    "товару",      "бронювання",   "помилки", "країни",
                                           "запрошення", "реферальний", "штрих"};
constexpr std::string_view kCodeLinks[] = {"—", "є", "нижче"};

}  // namespace

constinit const LanguageWords kUkrainian{"uk", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
