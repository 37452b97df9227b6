// Finnish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodi", "koodin", "koodia", "koodilla", "koodisi", "koodiksi", "koodinne"};
constexpr std::string_view kKindWords[] = {
    "alennus",     "kampanja", "tilaus", "tilauksen", "seuranta", "seurannan", "posti", "asiakas", "asiakkaan", "lahja",
    "lahjakortin", "kuponki",  "tuote",  "tuotteen",  "varaus",   "varauksen", "virhe", "viiva",   "qr"};
constexpr std::string_view kCodeLinks[] = {"on", "oli"};

}  // namespace

constinit const LanguageWords kFinnish{"fi", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
