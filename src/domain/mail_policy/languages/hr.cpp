// Croatian, Bosnian, Serbian in Latin letters.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kôd", "koda", "kodom", "kodu"};
constexpr std::string_view kKindWords[] = {"popust",     "popusta",   "promo",       "poštanski", "narudžbe",
                                           "narudžbine", "praćenja",  "pošiljke",    "kupona",    "kupca",
                                           "poklon",     "proizvoda", "rezervacije", "greške",    "qr"};
constexpr std::string_view kCodeLinks[] = {"je", "glasi"};
// "kôd" as Croatian writes it, and without diacritics.
constexpr std::string_view kCodeKeywords[] = {
    "verifikacioni kod",     "kod za verifikaciju",    "kod za potvrdu",      "potvrdni kod",
    "sigurnosni kod",        "bezbednosni kod",        "kod za prijavu",      "kod za prijavljivanje",
    "jednokratni kod",       "jednokratna lozinka",    "vaš kod je",          "kontrolni kod",
    "verifikacijski kod",    "kod za provjeru",        "jednokratna zaporka", "jednokratnu lozinku",
    "jednokratnu zaporku",   "kod za proveru",         "kôd za potvrdu",      "kôd za provjeru",
    "kôd za proveru",        "kôd za verifikaciju",    "kôd za prijavu",      "verifikacijski kôd",
    "verifikacioni kôd",     "potvrdni kôd",           "sigurnosni kôd",      "bezbednosni kôd",
    "jednokratni kôd",       "kontrolni kôd",          "vaš kôd je",          "vas kod je",
    "autentifikacijski kod", "kod za autentifikaciju", "jednokratna šifra",   "jednokratnu šifru",
    "jednokratna sifra",     "šifra za potvrdu",       "šifra za prijavu",    "verifikacijska šifra",
    "verifikaciona šifra"};
// With and without diacritics.
constexpr std::string_view kOrderKeywords[] = {
    "broj porudžbine", "broj narudžbine", "broj narudžbe",   "broj fakture",  "broj računa",   "broj za praćenje",
    "broj pošiljke",   "broj porudzbine", "broj narudzbine", "broj narudzbe", "broj posiljke", "broj za pracenje"};
constexpr std::string_view kLinkPhrases[] = {"je vaš"};
constexpr std::string_view kValidityMarkers[] = {"vrijedi", "važi", "vazi", "ističe", "istječe", "istice"};
constexpr DurationUnit kDurationUnits[] = {{"minuta", 60}, {"sekundi", 1}, {"sekunda", 1}};

}  // namespace

constinit const LanguageWords kCroatian{.tag = "hr",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .link_phrases = kLinkPhrases,
                                        .validity_markers = kValidityMarkers,
                                        .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
