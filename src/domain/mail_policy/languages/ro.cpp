// Romanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"cod", "codul", "codului"};
constexpr std::string_view kKindWords[] = {"reducere", "promoțional", "promotional", "comenzii", "comandă", "urmărire",
                                           "urmarire", "poștal",      "postal",      "client",   "cadou",   "cupon",
                                           "produs",   "rezervare",   "eroare",      "bare",     "qr"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "mobil", "număr", "numărul", "sunați", "sunaţi", "fax"};
constexpr std::string_view kCodeLinks[] = {"este", "e", "tău", "tau"};
constexpr std::string_view kCodeKeywords[] = {
    "cod de verificare",       "codul de verificare",  "codul tău de verificare",
    "cod de confirmare",       "codul de confirmare",  "cod de securitate",
    "codul de securitate",     "cod de autentificare", "codul de autentificare",
    "codul tău este",          "codul dvs. este",      "parolă unică",
    "codul tau de verificare", "codul tau este",       "parola unica",
    "cod de resetare",         "codul de resetare",    "codul de recuperare"};
constexpr std::string_view kOrderKeywords[] = {"număr de comandă", "numărul de comandă", "numărul comenzii",
                                               "număr comandă",    "număr factură",      "numărul facturii",
                                               "număr de urmărire"};
constexpr std::string_view kLinkPhrases[] = {"este"};
constexpr std::string_view kValidityMarkers[] = {"valabil", "expiră"};
constexpr std::string_view kBareTimeUnits[] = {"secund"};
// From twenty on a number is joined to its unit by "de" ("30 de minute").
constexpr DurationUnit kDurationUnits[] = {{"secunde", 1},      {"secundă", 1},       {"zile", 86400},
                                           {"de minute", 60},   {"de secunde", 1},    {"de ore", 3600},
                                           {"de zile", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"o nouă conectare",
                                                "o noua conectare",
                                                "conectare nouă la",
                                                "conectare noua la",
                                                "o nouă autentificare",
                                                "autentificare nouă în",
                                                "v-ați conectat de pe un dispozitiv nou",
                                                "v-aţi conectat de pe un dispozitiv nou",
                                                "s-a conectat cineva",
                                                "cineva s-a conectat",
                                                "conectare neobișnuită",
                                                "conectare neobişnuită",
                                                "conectare neobisnuita",
                                                "autentificare neobișnuită",
                                                "conectare suspectă",
                                                "conectare suspecta",
                                                "autentificare suspectă",
                                                "încercare de conectare blocată",
                                                "încercare de autentificare blocată",
                                                "am blocat o încercare",
                                                "încercare de conectare eșuată",
                                                "încercare de conectare eşuată",
                                                "încercare eșuată de conectare",
                                                "încercări eșuate de conectare",
                                                "a fost adăugat un dispozitiv nou",
                                                "dispozitiv nou adăugat",
                                                "parola a fost schimbată",
                                                "parola a fost schimbata",
                                                "parola ta a fost schimbată",
                                                "parola dvs. a fost schimbată",
                                                "parola a fost modificată",
                                                "parola a fost modificata",
                                                "parola a fost resetată",
                                                "parola a fost resetata",
                                                "parola a fost actualizată",
                                                "parolă schimbată",
                                                "parolă modificată",
                                                "adresa de e-mail a fost schimbată",
                                                "adresa de e-mail a fost modificată",
                                                "adresa de email a fost schimbată",
                                                "adresa de email a fost modificată",
                                                "adresa de e-mail a fost schimbata",
                                                "adresa de email a fost schimbata",
                                                "a fost adăugat un număr de telefon",
                                                "numărul de telefon a fost adăugat",
                                                "numărul de telefon a fost schimbat",
                                                "numărul de telefon a fost modificat",
                                                "numarul de telefon a fost schimbat",
                                                "verificarea în doi pași a fost dezactivată",
                                                "verificarea în doi paşi a fost dezactivată",
                                                "verificarea in doi pasi a fost dezactivata",
                                                "autentificarea în doi pași a fost dezactivată",
                                                "autentificarea cu doi factori a fost dezactivată",
                                                "a fost dezactivată verificarea",
                                                "a fost adăugată o cheie de securitate",
                                                "cheie de securitate adăugată",
                                                "contul a fost suspendat",
                                                "contul tău a fost suspendat",
                                                "contul dvs. a fost suspendat",
                                                "contul a fost blocat",
                                                "contul a fost dezactivat",
                                                "contul a fost blocat temporar",
                                                "cont suspendat",
                                                "cont blocat"};
constexpr std::string_view kRequestPhrases[] = {"ai solicitat",
                                                "ați solicitat",
                                                "aţi solicitat",
                                                "ai cerut",
                                                "ați cerut",
                                                "aţi cerut",
                                                "am primit o solicitare",
                                                "am primit solicitarea",
                                                "am primit o cerere",
                                                "s-a solicitat",
                                                "pentru a te conecta",
                                                "pentru a vă conecta",
                                                "pentru a te autentifica",
                                                "pentru a vă autentifica",
                                                "pentru a finaliza",
                                                "pentru a reseta",
                                                "pentru resetarea",
                                                "pentru a verifica",
                                                "pentru a confirma",
                                                "pentru a continua",
                                                "pentru a te înregistra",
                                                "pentru a vă înregistra"};

constexpr DigitWord kDigitWords[] = {{"zero", '0'}, {"unu", '1'}, {"doi", '2'}, {"trei", '3'}, {"patru", '4'},
    {"cinci", '5'}, {"șase", '6'}, {"şase", '6'}, {"șapte", '7'}, {"şapte", '7'}, {"opt", '8'}, {"nouă", '9'}};

}  // namespace

constinit const LanguageWords kRomanian{.tag = "ro",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .link_phrases = kLinkPhrases,
                                        .validity_markers = kValidityMarkers,
                                        .bare_time_units = kBareTimeUnits,
                                        .duration_units = kDurationUnits,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
