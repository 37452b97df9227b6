// Czech.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódu", "kódem"};
constexpr std::string_view kKindWords[] = {
    "slevový", "promo",    "objednávky", "sledovací", "zásilky", "poštovní", "zákaznický", "zákazníka", "dárkový",
    "kupónu",  "produktu", "rezervace",  "chyby",     "čárový",  "qr",       "zdrojový",   "poukázky"};
constexpr std::string_view kCodeLinks[] = {"je", "zní", "níže"};

}  // namespace

constinit const LanguageWords kCzech{"cs", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
