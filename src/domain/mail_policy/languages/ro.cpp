// Romanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"cod", "codul", "codului"};
constexpr std::string_view kKindWords[] = {"reducere", "promoțional", "promotional", "comenzii", "comandă", "urmărire",
                                           "urmarire", "poștal",      "postal",      "client",   "cadou",   "cupon",
                                           "produs",   "rezervare",   "eroare",      "bare",     "qr"};
constexpr std::string_view kCodeLinks[] = {"este", "e"};

}  // namespace

constinit const LanguageWords kRomanian{"ro", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
