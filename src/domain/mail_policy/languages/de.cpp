// German.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"rabatt",  "gutschein", "promo",      "aktion",     "aktions",  "tracking",
                                           "kunden",  "bestell",   "sendungs",   "versand",    "qr",       "bar",
                                           "fehler",  "strich",    "quell",      "länder",     "geschenk", "produkt",
                                           "artikel", "buchungs",  "einladungs", "empfehlungs"};
constexpr std::string_view kCodeLinks[] = {"lautet", "ist", "war"};

}  // namespace

constinit const LanguageWords kGerman{"de", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
