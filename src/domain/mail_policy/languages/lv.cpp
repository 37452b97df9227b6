// Latvian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kods", "kodu", "koda"};
constexpr std::string_view kKindWords[] = {"atlaides", "promo",  "pasūtījuma", "izsekošanas",  "pasta",
                                           "klienta",  "dāvanu", "produkta",   "rezervācijas", "kļūdas"};
constexpr std::string_view kCodeLinks[] = {"ir"};

}  // namespace

constinit const LanguageWords kLatvian{"lv", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
