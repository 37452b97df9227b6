// German.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"rabatt",  "gutschein", "promo",      "aktion",     "aktions",  "tracking",
                                           "kunden",  "bestell",   "sendungs",   "versand",    "qr",       "bar",
                                           "fehler",  "strich",    "quell",      "länder",     "geschenk", "produkt",
                                           "artikel", "buchungs",  "einladungs", "empfehlungs"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "handy", "mobil", "mobilnummer", "telefonnummer", "nummer", "rufnummer", "anrufen", "fax"};
constexpr std::string_view kCodeLinks[] = {"lautet", "ist", "war"};
constexpr std::string_view kCodeKeywords[] = {
    "bestätigungscode", "verifizierungscode",     "verifikationscode", "sicherheitscode", "anmeldecode",
    "einmalcode",       "authentifizierungscode", "login-code",        "einmalpasswort",  "ihr code lautet",
    "dein code lautet", "ihr code ist",           "dein code ist"};
constexpr std::string_view kOrderKeywords[] = {"bestellnummer", "auftragsnummer", "rechnungsnummer", "sendungsnummer"};
constexpr std::string_view kLinkPhrases[] = {"ist ihr", "ist dein"};
constexpr std::string_view kValidityMarkers[] = {"gültig", "verfällt", "läuft"};
constexpr DurationUnit kDurationUnits[] = {{"minuten", 60},  {"sekunden", 1},  {"sekunde", 1},  {"stunden", 3600},
                                           {"stunde", 3600}, {"tagen", 86400}, {"tage", 86400}, {"tag", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"sicherheitshinweis", "sicherheitswarnung",
                                                "sicherheitsbenachrichtigung"};
constexpr std::string_view kGreetings[] = {"hallo",  "guten tag",  "sehr geehrte", "liebe",
                                           "lieber", "willkommen", "vielen dank",  "danke"};
constexpr std::string_view kSignOffs[] = {"mit freundlichen grüßen", "mit freundlichen grüssen", "freundliche grüße",
                                          "viele grüße", "beste grüße"};
constexpr std::string_view kFooterPhrases[] = {"alle rechte vorbehalten",
                                               "antworten sie nicht",
                                               "nicht auf diese e-mail",
                                               "automatisch erstellt",
                                               "automatisch generiert",
                                               "automatisch versendet",
                                               "abbestellen",
                                               "datenschutz"};
constexpr std::string_view kReferenceLabels[] = {"referenz"};

}  // namespace

constinit const LanguageWords kGerman{.tag = "de",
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
                                      .reference_labels = kReferenceLabels};

}  // namespace tovu::domain::mail_policy::languages
