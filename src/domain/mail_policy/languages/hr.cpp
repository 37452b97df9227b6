// Croatian, Bosnian, Serbian in Latin letters.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kôd", "koda", "kodom", "kodu"};
constexpr std::string_view kKindWords[] = {"popust",     "popusta",   "promo",       "poštanski", "narudžbe",
                                           "narudžbine", "praćenja",  "pošiljke",    "kupona",    "kupca",
                                           "poklon",     "proizvoda", "rezervacije", "greške",    "qr"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel",      "broj",     "mobitel",
                                             "mob",     "nazovite", "pozovite", "faks"};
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
    "verifikaciona šifra",   "kôd za poništavanje",    "kod za poništavanje", "kod za ponistavanje",
    "kôd za resetiranje",    "kod za resetiranje",     "kôd za resetovanje",  "kod za resetovanje",
    "kôd za oporavak",       "kod za oporavak"};
// With and without diacritics.
constexpr std::string_view kOrderKeywords[] = {
    "broj porudžbine", "broj narudžbine", "broj narudžbe",   "broj fakture",  "broj računa",   "broj za praćenje",
    "broj pošiljke",   "broj porudzbine", "broj narudzbine", "broj narudzbe", "broj posiljke", "broj za pracenje"};
constexpr std::string_view kLinkPhrases[] = {"je vaš"};
constexpr std::string_view kValidityMarkers[] = {"vrijedi", "važi", "vazi", "ističe", "istječe", "istice"};
constexpr DurationUnit kDurationUnits[] = {{"minuta", 60}, {"sekundi", 1}, {"sekunda", 1}};
constexpr std::string_view kNoticeKeywords[] = {"nova prijava u",
                                                "nova prijava s",
                                                "nova prijava sa",
                                                "nova prijava putem",
                                                "prijavili ste se s novog",
                                                "prijavili ste se sa novog",
                                                "netko se prijavio",
                                                "neko se prijavio",
                                                "neuobičajena prijava",
                                                "neobična prijava",
                                                "sumnjiva prijava",
                                                "sumnjivi pokušaj prijave",
                                                "pokušaj prijave je blokiran",
                                                "pokušaj prijave blokiran",
                                                "blokirali smo pokušaj prijave",
                                                "neuspješan pokušaj prijave",
                                                "neuspešan pokušaj prijave",
                                                "neuspjeli pokušaj prijave",
                                                "neuspješni pokušaji prijave",
                                                "dodan je novi uređaj",
                                                "dodat je novi uređaj",
                                                "novi uređaj je dodan",
                                                "lozinka je promijenjena",
                                                "lozinka je promenjena",
                                                "vaša lozinka je promijenjena",
                                                "lozinka promijenjena",
                                                "lozinka promenjena",
                                                "lozinka je resetirana",
                                                "lozinka je resetovana",
                                                "lozinka je poništena",
                                                "zaporka je promijenjena",
                                                "šifra je promijenjena",
                                                "šifra je promenjena",
                                                "lozinka je promjenjena",
                                                "adresa e-pošte je promijenjena",
                                                "adresa e-pošte je promenjena",
                                                "e-mail adresa je promijenjena",
                                                "e-mail adresa je promenjena",
                                                "email adresa je promijenjena",
                                                "dodan je broj telefona",
                                                "dodat je broj telefona",
                                                "broj telefona je dodan",
                                                "broj telefona je dodat",
                                                "broj telefona je promijenjen",
                                                "broj telefona je promenjen",
                                                "u dva koraka je isključena",
                                                "u dva koraka je onemogućena",
                                                "u dva koraka je iskljucena",
                                                "dvofaktorska autentifikacija je isključena",
                                                "dvofaktorska autentifikacija je onemogućena",
                                                "dodan je sigurnosni ključ",
                                                "dodat je bezbednosni ključ",
                                                "sigurnosni ključ je dodan",
                                                "račun je suspendiran",
                                                "račun je blokiran",
                                                "račun je zaključan",
                                                "račun je onemogućen",
                                                "račun je deaktiviran",
                                                "racun je blokiran",
                                                "nalog je suspendovan",
                                                "nalog je blokiran",
                                                "nalog je zaključan",
                                                "nalog je deaktiviran",
                                                "nova prijava na vaš",
                                                "nova prijava na račun",
                                                "nova prijava na nalog",
                                                "nova prijava na vas"};
constexpr std::string_view kRequestPhrases[] = {"zatražili ste",
                                                "zatražio si",
                                                "zatražila si",
                                                "zaprimili smo zahtjev",
                                                "primili smo zahtjev",
                                                "primili smo vaš zahtjev",
                                                "dobili smo zahtjev",
                                                "primili smo zahtev",
                                                "primili smo vaš zahtev",
                                                "za dovršetak",
                                                "za dovršenje",
                                                "kako biste se prijavili",
                                                "da biste se prijavili",
                                                "za ponovno postavljanje",
                                                "za resetiranje",
                                                "za potvrdu",
                                                "za nastavak",
                                                "za registraciju",
                                                "za verifikaciju"};

constexpr DigitWord kDigitWords[] = {{"nula", '0'}, {"jedan", '1'}, {"jedna", '1'}, {"dva", '2'}, {"dvije", '2'},
    {"tri", '3'}, {"četiri", '4'}, {"pet", '5'}, {"šest", '6'}, {"sedam", '7'}, {"osam", '8'}, {"devet", '9'}};

}  // namespace

constinit const LanguageWords kCroatian{.tag = "hr",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .link_phrases = kLinkPhrases,
                                        .validity_markers = kValidityMarkers,
                                        .duration_units = kDurationUnits,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
