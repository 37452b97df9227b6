// Bulgarian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода", "кодът"};
constexpr std::string_view kKindWords[] = {"pin",          "промо",      "пощенски", "поръчка",   "поръчката",
                                           "проследяване", "отстъпка",   "купон",    "клиентски", "подаръчен",
                                           "продукт",      "резервация", "грешка"};
constexpr std::string_view kCodeLinks[] = {"е"};

}  // namespace

constinit const LanguageWords kBulgarian{"bg", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
