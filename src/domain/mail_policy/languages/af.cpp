// Afrikaans.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kKindWords[] = {"afslag", "strepies",  "bestel", "bestelling", "koepon",  "geskenk",
                                           "pos",    "verwysing", "produk", "promosie",   "naspoor", "kliënt"};
constexpr std::string_view kCodeLinks[] = {"is"};
constexpr std::string_view kCodeKeywords[] = {
    "verifikasiekode", "bevestigingskode", "sekuriteitskode",    "veiligheidskode", "aanmeldkode", "aanmeldingskode",
    "intekenkode",     "eenmalige kode",   "eenmalige wagwoord", "jou kode is",     "u kode is"};
constexpr std::string_view kOrderKeywords[] = {"bestellingnommer", "bestellingsnommer", "bestelnommer", "faktuurnommer",
                                               "opsporingsnommer", "naspoornommer",     "volgnommer"};

}  // namespace

constinit const LanguageWords kAfrikaans{.tag = "af",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
