// Slovak.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódu", "kódom"};
constexpr std::string_view kKindWords[] = {"zľavový", "promo",      "objednávky", "sledovací", "zásielky",
                                           "poštový", "zákaznícky", "darčekový",  "produktu",  "rezervácie",
                                           "chyby",   "čiarový",    "qr"};
constexpr std::string_view kCodeLinks[] = {"je", "znie", "nižšie"};

}  // namespace

constinit const LanguageWords kSlovak{"sk", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
