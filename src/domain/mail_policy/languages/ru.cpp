// Russian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода", "коду", "кодом", "коде"};
constexpr std::string_view kKindWords[] = {
    "pin",         "скидочный",       "подарочный",  "промо",   "почтовый",    "трек",
    "заказа",      "отслеживания",    "скидки",      "купона",  "клиента",     "товара",
    "продукта",    "бронирования",    "ошибки",      "страны",  "региона",     "города",
    "приглашения", "пригласительный", "реферальный", "посылки", "отправления", "штрих"};
constexpr std::string_view kCodeLinks[] = {"—", "является", "это", "ниже"};

}  // namespace

constinit const LanguageWords kRussian{"ru", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
