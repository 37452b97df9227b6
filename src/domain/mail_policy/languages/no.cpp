// Norwegian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode", "koden"};
constexpr std::string_view kKindWords[] = {"rabatt", "kampanje", "ordre",  "bestillings", "sporings", "post",
                                           "kunde",  "gave",     "kupong", "produkt",     "feil",     "qr"};
constexpr std::string_view kCodeLinks[] = {"er", "var", "nedenfor"};

}  // namespace

constinit const LanguageWords kNorwegian{"no", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
