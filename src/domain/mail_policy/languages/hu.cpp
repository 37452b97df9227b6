// Hungarian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódot", "kóddal", "kódja", "kódját", "kódod", "kódodat", "kódunk",
                                           "kod", "kodot", "koddal", "kodja", "kodjat", "kodod", "kododat", "kodunk"};
constexpr std::string_view kKindWords[] = {"kedvezmény", "kedvezményes", "kupon",        "promóciós", "promo",
                                           "rendelési",  "rendelés",     "nyomkövetési", "követési",  "csomag",
                                           "ügyfél",     "ajándék",      "termék",       "foglalási", "hiba",
                                           "vonal",      "qr",           "meghívó",      "ajánló"};
constexpr std::string_view kCompoundKinds[] = {"bónusz", "bonusz"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "telefonszám", "mobil", "hívja", "hívjon", "fax"};
constexpr std::string_view kCodeLinks[] = {"a", "az"};
constexpr std::string_view kCodeKeywords[] = {
    "ellenőrző kód",  "ellenőrzőkód", "megerősítő kód",     "biztonsági kód",
    "hitelesítő kód", "belépési kód", "bejelentkezési kód", "egyszer használatos kód",
    "ellenorzo kod",  "ellenorzokod", "megerosito kod",     "biztonsagi kod",
    "hitelesito kod", "belepesi kod", "bejelentkezesi kod", "egyszer hasznalatos kod",
    "ellenõrzõ kód"};
constexpr std::string_view kOrderKeywords[] = {"rendelésszám", "rendelési szám", "rendelés száma", "számlaszám",
                                               "nyomkövetési szám"};
constexpr std::string_view kLinkPhrases[] = {"az", "a"};
constexpr std::string_view kValidityMarkers[] = {"érvényes", "lejár"};
constexpr std::string_view kBareTimeUnits[] = {"perc"};
constexpr DurationUnit kDurationUnits[] = {{"percig", 60}, {"percen", 60},  {"perc", 60},     {"másodperc", 1},
                                           {"óra", 3600},  {"óráig", 3600}, {"napig", 86400}, {"nap", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"új bejelentkezést észleltünk",
                                                "új bejelentkezés történt",
                                                "új bejelentkezés a",
                                                "új bejelentkezés az",
                                                "bejelentkeztek a fiókjába",
                                                "bejelentkeztek új eszközről",
                                                "valaki bejelentkezett",
                                                "szokatlan bejelentkezés",
                                                "gyanús bejelentkezés",
                                                "gyanús bejelentkezési kísérlet",
                                                "bejelentkezési kísérletet letiltottunk",
                                                "letiltottunk egy bejelentkezési",
                                                "blokkoltunk egy bejelentkezési",
                                                "sikertelen bejelentkezés",
                                                "új eszköz hozzáadva",
                                                "új eszközt adtak hozzá",
                                                "jelszavát megváltoztatták",
                                                "jelszava megváltozott",
                                                "jelszó megváltozott",
                                                "jelszavad megváltozott",
                                                "jelszó megváltoztatva",
                                                "jelszavát módosították",
                                                "jelszó módosítva",
                                                "jelszavát visszaállították",
                                                "jelszó visszaállítva",
                                                "e-mail-címét megváltoztatták",
                                                "e-mail-cím megváltozott",
                                                "e-mail cím megváltozott",
                                                "e-mail-címe megváltozott",
                                                "e-mail címe megváltozott",
                                                "e-mail-cím módosítva",
                                                "telefonszámot adtak hozzá",
                                                "telefonszám hozzáadva",
                                                "új telefonszámot adtak",
                                                "telefonszáma megváltozott",
                                                "telefonszám megváltozott",
                                                "telefonszám módosítva",
                                                "kétlépcsős azonosítás kikapcsolva",
                                                "kikapcsolták a kétlépcsős",
                                                "kétlépcsős azonosítás ki lett kapcsolva",
                                                "kétlépcsős hitelesítés kikapcsolva",
                                                "kétfaktoros hitelesítés kikapcsolva",
                                                "kikapcsolták a kétfaktoros",
                                                "azonosítás kikapcsolva",
                                                "hitelesítés kikapcsolva",
                                                "biztonsági kulcsot adtak hozzá",
                                                "biztonsági kulcs hozzáadva",
                                                "fiókját felfüggesztettük",
                                                "fiókját zároltuk",
                                                "fiókja zárolva",
                                                "fiók zárolva",
                                                "fiókját letiltottuk",
                                                "fiókja le lett tiltva",
                                                "fiókját felfüggesztették",
                                                "fiókod zárolva",
                                                "fiókodat felfüggesztettük",
                                                "fiókja felfüggesztésre került"};
constexpr std::string_view kRequestPhrases[] = {"kért",
                                                "kérte",
                                                "kérést kaptunk",
                                                "kérés érkezett",
                                                "kérelmet kaptunk",
                                                "a bejelentkezéshez",
                                                "visszaállításához",
                                                "megerősítéséhez",
                                                "ellenőrzéséhez",
                                                "a folytatáshoz",
                                                "befejezéséhez",
                                                "a regisztrációhoz",
                                                "hogy bejelentkezzen",
                                                "hogy bejelentkezz"};

constexpr DigitWord kDigitWords[] = {{"nulla", '0'}, {"egy", '1'}, {"kettő", '2'}, {"két", '2'}, {"három", '3'},
    {"négy", '4'}, {"öt", '5'}, {"hat", '6'}, {"hét", '7'}, {"nyolc", '8'}, {"kilenc", '9'}};

constexpr std::string_view kCurrencyWords[] = {"ft", "huf"};

constexpr std::string_view kPaymentEvents[] = {"visszatérítés", "visszatérítve", "visszautalva", "elutasítva"};

}  // namespace

constinit const LanguageWords kHungarian{.tag = "hu",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .compound_kinds = kCompoundKinds,
                                         .number_words = kNumberWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .link_phrases = kLinkPhrases,
                                         .validity_markers = kValidityMarkers,
                                         .bare_time_units = kBareTimeUnits,
                                         .duration_units = kDurationUnits,
                                         .currency_words = kCurrencyWords,
                                         .payment_events = kPaymentEvents,
                                         .notice_keywords = kNoticeKeywords,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
