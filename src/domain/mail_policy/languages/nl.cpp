// Dutch.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {
    "kortings", "korting", "promo",        "actie", "bestel",  "bestelling", "order", "track",   "tracking",
    "trace",    "verzend", "post",         "klant", "klanten", "cadeau",     "kado",  "voucher", "coupon",
    "product",  "artikel", "reserverings", "fout",  "qr",      "bar",        "bron"};
constexpr std::string_view kCompoundKinds[] = {"bonus", "spaar"};
constexpr std::string_view kNumberWords[] = {"telefoon", "tel", "mobiel", "nummer", "bel", "fax"};
constexpr std::string_view kCodeLinks[] = {"is", "was", "luidt", "hieronder"};
constexpr std::string_view kCodeKeywords[] = {"verificatiecode", "beveiligingscode",  "bevestigingscode",
                                              "inlogcode",       "authenticatiecode", "eenmalige code"};
constexpr std::string_view kOrderKeywords[] = {"bestelnummer", "ordernummer", "factuurnummer"};
constexpr std::string_view kLinkPhrases[] = {"is je", "is uw"};
constexpr std::string_view kSecretLabels[] = {"pin", "pincode", "tijdelijk wachtwoord"};
constexpr std::string_view kSignInPhrases[] = {"log in met", "inloggen met", "aanmelden met"};
constexpr std::string_view kSignInOpeners[] = {"met", "gebruik"};
constexpr std::string_view kSignInClosers[] = {"inloggen", "aanmelden", "in te loggen", "aan te melden", "om in te loggen"};
constexpr std::string_view kValidityMarkers[] = {"geldig", "verloopt"};
constexpr std::string_view kBareTimeUnits[] = {"minuut"};
constexpr DurationUnit kDurationUnits[] = {{"minuut", 60}, {"seconden", 1},  {"uur", 3600},
                                           {"uren", 3600}, {"dagen", 86400}, {"dag", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"beveiligingswaarschuwing"};
constexpr std::string_view kRequestPhrases[] = {
    "je hebt gevraagd",    "u heeft gevraagd",      "u hebt gevraagd",    "heeft gevraagd",    "hebt gevraagd",
    "aangevraagd",         "verzoek ontvangen",     "aanvraag ontvangen", "om zeker te weten", "te bevestigen",
    "te verifiëren",       "opnieuw in te stellen", "om verder te gaan",  "om door te gaan",   "om af te ronden",
    "om te registreren",   "bevestig je e-mail",    "bevestig uw e-mail", "bevestig nog even", "om in te loggen",
    "om je aan te melden", "om u aan te melden"};
constexpr std::string_view kGreetings[] = {"geachte", "beste", "welkom", "bedankt"};
constexpr std::string_view kSignOffs[] = {"met vriendelijke groet"};
constexpr std::string_view kFooterPhrases[] = {"alle rechten voorbehouden"};
constexpr std::string_view kReferenceLabels[] = {"kenmerk"};
constexpr std::string_view kNoticeKeywords[] = {"nieuwe inlog op",
                                                "nieuwe inlog bij",
                                                "nieuwe inlog vanaf",
                                                "nieuwe inlog gedetecteerd",
                                                "nieuwe aanmelding op",
                                                "nieuwe aanmelding bij",
                                                "nieuwe aanmelding vanaf",
                                                "nieuwe aanmelding gedetecteerd",
                                                "ingelogd vanaf een nieuw apparaat",
                                                "ingelogd op een nieuw apparaat",
                                                "ingelogd met een nieuw apparaat",
                                                "aangemeld vanaf een nieuw apparaat",
                                                "aangemeld op een nieuw apparaat",
                                                "er is ingelogd",
                                                "er is zojuist ingelogd",
                                                "er is aangemeld",
                                                "iemand heeft ingelogd",
                                                "ongebruikelijke aanmelding",
                                                "ongebruikelijke inlog",
                                                "verdachte inlogpoging",
                                                "verdachte aanmelding",
                                                "verdachte inlog",
                                                "inlogpoging geblokkeerd",
                                                "inlogpoging is geblokkeerd",
                                                "aanmeldingspoging geblokkeerd",
                                                "aanmeldpoging geblokkeerd",
                                                "mislukte inlogpoging",
                                                "mislukte aanmeldpoging",
                                                "mislukte aanmelding",
                                                "nieuw apparaat toegevoegd",
                                                "nieuw apparaat is toegevoegd",
                                                "apparaat is toegevoegd",
                                                "wachtwoord is gewijzigd",
                                                "wachtwoord gewijzigd",
                                                "wachtwoord is opnieuw ingesteld",
                                                "wachtwoord is gereset",
                                                "wachtwoord is veranderd",
                                                "e-mailadres is gewijzigd",
                                                "e-mailadres gewijzigd",
                                                "emailadres is gewijzigd",
                                                "e-mailadres is veranderd",
                                                "telefoonnummer is toegevoegd",
                                                "telefoonnummer toegevoegd",
                                                "telefoonnummer is gewijzigd",
                                                "telefoonnummer gewijzigd",
                                                "mobiele nummer is gewijzigd",
                                                "mobiele nummer is toegevoegd",
                                                "tweestapsverificatie uitgeschakeld",
                                                "tweestapsverificatie is uitgeschakeld",
                                                "tweeledige verificatie uitgeschakeld",
                                                "tweeledige verificatie is uitgeschakeld",
                                                "authenticatie uitgeschakeld",
                                                "authenticatie is uitgeschakeld",
                                                "verificatie is uitgeschakeld",
                                                "beveiligingssleutel toegevoegd",
                                                "beveiligingssleutel is toegevoegd",
                                                "toegangssleutel toegevoegd",
                                                "toegangssleutel is toegevoegd",
                                                "passkey toegevoegd",
                                                "account is geblokkeerd",
                                                "account geblokkeerd",
                                                "account is opgeschort",
                                                "account opgeschort",
                                                "account is uitgeschakeld",
                                                "account is gedeactiveerd",
                                                "account gedeactiveerd",
                                                "account is vergrendeld",
                                                "account vergrendeld",
                                                "account is tijdelijk",
                                                "wachtwoord werd gewijzigd",
                                                "e-mailadres werd gewijzigd",
                                                "telefoonnummer werd toegevoegd",
                                                "account werd geblokkeerd",
    "heeft nu toegang tot je account",
    "heeft nu toegang tot uw account",
    "heeft toegang gekregen tot je account",
    "heeft toegang gekregen tot uw account",
    "e-mailadres toegevoegd"};

constexpr DigitWord kDigitWords[] = {{"nul", '0'}, {"een", '1'}, {"één", '1'}, {"twee", '2'}, {"drie", '3'},
    {"vier", '4'}, {"vijf", '5'}, {"zes", '6'}, {"zeven", '7'}, {"acht", '8'}, {"negen", '9'}};

constexpr std::string_view kEventSubjects[] = {"wachtwoord", "e-mailadres", "telefoonnummer", "tweestapsverificatie",
                                               "verificatie in twee stappen", "beveiligingssleutel"};
constexpr std::string_view kEventAuxiliaries[] = {"is", "zijn", "werd", "werden"};
constexpr std::string_view kEventVerbs[] = {"gewijzigd", "veranderd", "gereset", "opnieuw ingesteld", "bijgewerkt",
                                            "vervangen", "verwijderd", "toegevoegd", "uitgeschakeld"};
constexpr std::string_view kEventNegations[] = {"niet", "nooit"};
constexpr std::string_view kEventConditions[] = {"zodra", "nadat", "voordat", "als", "wanneer"};

constexpr std::string_view kPaymentEvents[] = {"terugbetaling", "terugbetaald", "teruggestort", "gecrediteerd", "geweigerd"};

}  // namespace

constinit const LanguageWords kDutch{.tag = "nl",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .compound_kinds = kCompoundKinds,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .secret_labels = kSecretLabels,
                                     .sign_in_phrases = kSignInPhrases,
                                     .sign_in_openers = kSignInOpeners,
                                     .sign_in_closers = kSignInClosers,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits,
                                     .payment_events = kPaymentEvents,
                                     .notice_keywords = kNoticeKeywords,
                                     .event_subjects = kEventSubjects,
                                     .event_auxiliaries = kEventAuxiliaries,
                                     .event_verbs = kEventVerbs,
                                     .event_negations = kEventNegations,
                                     .event_conditions = kEventConditions,
                                     .safety_headings = kSafetyHeadings,
                                     .request_phrases = kRequestPhrases,
                                     .greetings = kGreetings,
                                     .sign_offs = kSignOffs,
                                     .footer_phrases = kFooterPhrases,
                                     .reference_labels = kReferenceLabels,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
