// Italian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"codice"};
constexpr std::string_view kKindWords[] = {
    "sconto",     "promo",   "promozionale", "ordine", "tracciamento", "tracking", "spedizione", "postale",
    "avviamento", "cliente", "regalo",       "coupon", "buono",        "prodotto", "articolo",   "prenotazione",
    "errore",     "fiscale", "paese",        "barre",  "qr",           "sorgente", "invito"};
constexpr std::string_view kNumberWords[] = {"numero", "telefono", "tel", "cellulare", "chiamare", "chiama"};
constexpr std::string_view kCodeLinks[] = {"è", "era", "sarà", "seguente"};
constexpr std::string_view kCodeKeywords[] = {"codice di verifica", "codice di sicurezza", "codice di conferma",
                                              "codice di accesso",  "codice monouso",      "il tuo codice è"};
constexpr std::string_view kOrderKeywords[] = {"numero d'ordine", "numero ordine", "numero di ordine"};
constexpr std::string_view kLinkPhrases[] = {"è il tuo"};
constexpr std::string_view kValidityMarkers[] = {"valido", "valida", "scade tra", "scadrà"};
constexpr DurationUnit kDurationUnits[] = {{"minuti", 60}, {"secondi", 1},    {"secondo", 1},   {"ore", 3600},
                                           {"ora", 3600},  {"giorni", 86400}, {"giorno", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"avviso di sicurezza", "avviso sicurezza", "promemoria di sicurezza"};
constexpr std::string_view kGreetings[] = {"gentile",   "buongiorno", "salve", "ciao",
                                           "benvenuto", "benvenuta",  "grazie"};
constexpr std::string_view kSignOffs[] = {"cordiali saluti", "distinti saluti", "un saluto", "saluti"};
constexpr std::string_view kFooterPhrases[] = {"tutti i diritti riservati", "non rispondere",
                                               "generata automaticamente", "inviata automaticamente"};
constexpr std::string_view kReferenceLabels[] = {"rif", "riferimento"};
constexpr std::string_view kTeamWords[] = {"squadra"};

}  // namespace

constinit const LanguageWords kItalian{.tag = "it",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .validity_markers = kValidityMarkers,
                                       .duration_units = kDurationUnits,
                                       .safety_headings = kSafetyHeadings,
                                       .greetings = kGreetings,
                                       .sign_offs = kSignOffs,
                                       .footer_phrases = kFooterPhrases,
                                       .reference_labels = kReferenceLabels,
                                       .team_words = kTeamWords};

}  // namespace tovu::domain::mail_policy::languages
