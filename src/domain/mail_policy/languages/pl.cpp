// Polish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kodu", "kodem", "kodzie"};
constexpr std::string_view kKindWords[] = {"rabatowy",    "rabatu",     "promocyjny", "pocztowy",   "zamówienia",
                                           "śledzenia",   "przesyłki",  "klienta",    "produktu",   "kuponu",
                                           "podarunkowy", "prezentowy", "polecający", "rezerwacji", "błędu",
                                           "kreskowy",    "qr",         "źródłowy",   "promo"};
constexpr std::string_view kCodeLinks[] = {"to", "jest", "brzmi", "poniżej"};

}  // namespace

constinit const LanguageWords kPolish{"pl", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
