// Lithuanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kodas", "kodą", "kodo", "kodu"};
constexpr std::string_view kKindWords[] = {"nuolaidos", "promo",  "užsakymo", "sekimo",       "pašto",  "kliento",
                                           "dovanų",    "prekės", "produkto", "rezervacijos", "klaidos"};
constexpr std::string_view kCodeLinks[] = {"yra"};

}  // namespace

constinit const LanguageWords kLithuanian{"lt", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
