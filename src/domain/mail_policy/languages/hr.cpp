// Croatian, Bosnian, Serbian in Latin letters.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kôd", "koda", "kodom", "kodu"};
constexpr std::string_view kKindWords[] = {"popust",     "popusta",   "promo",       "poštanski", "narudžbe",
                                           "narudžbine", "praćenja",  "pošiljke",    "kupona",    "kupca",
                                           "poklon",     "proizvoda", "rezervacije", "greške",    "qr"};
constexpr std::string_view kCodeLinks[] = {"je", "glasi"};

}  // namespace

constinit const LanguageWords kCroatian{"hr", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
