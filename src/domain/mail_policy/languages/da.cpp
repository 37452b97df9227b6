// Danish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode", "koden"};
constexpr std::string_view kKindWords[] = {"rabat", "kampagne", "ordre",   "bestillings", "sporings", "post", "kunde",
                                           "gave",  "kupon",    "produkt", "bookings",    "fejl",     "qr"};
constexpr std::string_view kCodeLinks[] = {"er", "var", "nedenfor"};

}  // namespace

constinit const LanguageWords kDanish{"da", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
