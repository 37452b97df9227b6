// Serbian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода", "кодом"};
constexpr std::string_view kKindWords[] = {"pin",       "попуст",    "попуста",     "промо",  "поштански",
                                           "поруџбине", "праћења",   "пошиљке",     "купона", "купца",
                                           "поклон",    "производа", "резервације", "грешке"};
constexpr std::string_view kCodeLinks[] = {"је", "гласи"};

}  // namespace

constinit const LanguageWords kSerbian{"sr", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
