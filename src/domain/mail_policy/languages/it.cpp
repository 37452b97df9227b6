// Italian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"codice"};
constexpr std::string_view kKindWords[] = {
    "sconto",     "promo",   "promozionale", "ordine", "tracciamento", "tracking", "spedizione", "postale",
    "avviamento", "cliente", "regalo",       "coupon", "buono",        "prodotto", "articolo",   "prenotazione",
    "errore",     "fiscale", "paese",        "barre",  "qr",           "sorgente", "invito"};
constexpr std::string_view kCodeLinks[] = {"è", "era", "sarà", "seguente"};

}  // namespace

constinit const LanguageWords kItalian{"it", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
