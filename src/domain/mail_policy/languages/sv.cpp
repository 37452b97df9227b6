// Swedish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "koden"};
constexpr std::string_view kKindWords[] = {"rabatt",  "kampanj", "order",    "beställnings", "spårnings",
                                           "post",    "kund",    "present",  "presentkort",  "kupong",
                                           "produkt", "artikel", "boknings", "fel",          "qr"};
constexpr std::string_view kCodeLinks[] = {"är", "var", "nedan"};

}  // namespace

constinit const LanguageWords kSwedish{"sv", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
