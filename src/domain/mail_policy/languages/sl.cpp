// Slovenian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koda", "kodo", "kode", "kodi"};
constexpr std::string_view kKindWords[] = {"popust", "promo", "poštna",  "naročila", "sledenja",    "pošiljke",
                                           "kupona", "kupca", "darilna", "izdelka",  "rezervacije", "napake"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "mobilni", "številka", "pokličite", "gsm", "faks"};
constexpr std::string_view kCodeLinks[] = {"je", "glasi"};
constexpr std::string_view kCodeKeywords[] = {
    "potrditvena koda", "potrditveno kodo", "koda za preverjanje", "kodo za preverjanje", "preverjalna koda",
    "preverjalno kodo", "varnostna koda",   "varnostno kodo",      "koda za prijavo",     "kodo za prijavo",
    "enkratna koda",    "enkratno kodo",    "enkratno geslo",      "vaša koda je"};
constexpr std::string_view kOrderKeywords[] = {"številka naročila", "številka računa", "številka za sledenje",
                                               "številka pošiljke", "sledilna številka"};
constexpr std::string_view kLinkPhrases[] = {"je vaša"};
constexpr std::string_view kValidityMarkers[] = {"velja", "veljavn"};
constexpr DurationUnit kDurationUnits[] = {{"minutah", 60}, {"sekundah", 1}};
constexpr std::string_view kNoticeKeywords[] = {"nova prijava z",
                                                "nova prijava iz",
                                                "prijavili ste se z nove naprave",
                                                "nekdo se je prijavil",
                                                "nenavadna prijava",
                                                "sumljiva prijava",
                                                "sumljiv poskus prijave",
                                                "poskus prijave je bil blokiran",
                                                "blokirali smo poskus prijave",
                                                "neuspešen poskus prijave",
                                                "neuspešni poskusi prijave",
                                                "dodana je nova naprava",
                                                "nova naprava je bila dodana",
                                                "geslo je bilo spremenjeno",
                                                "vaše geslo je bilo spremenjeno",
                                                "geslo spremenjeno",
                                                "geslo je bilo ponastavljeno",
                                                "e-poštni naslov je bil spremenjen",
                                                "e-poštni naslov spremenjen",
                                                "naslov e-pošte je bil spremenjen",
                                                "dodana je telefonska številka",
                                                "telefonska številka je bila dodana",
                                                "telefonska številka je bila spremenjena",
                                                "v dveh korakih je izklopljeno",
                                                "v dveh korakih je bilo izklopljeno",
                                                "v dveh korakih je bilo onemogočeno",
                                                "dvostopenjsko preverjanje je izklopljeno",
                                                "dvofaktorsko preverjanje pristnosti je izklopljeno",
                                                "dodan je varnostni ključ",
                                                "varnostni ključ je bil dodan",
                                                "račun je bil začasno",
                                                "račun je bil blokiran",
                                                "račun je bil zaklenjen",
                                                "račun je bil onemogočen",
                                                "račun je bil deaktiviran",
                                                "račun je bil suspendiran",
                                                "račun je zaklenjen",
                                                "nova prijava v vaš",
                                                "nova prijava v račun"};
constexpr std::string_view kRequestPhrases[] = {
    "zahtevali ste",  "ste zahtevali",   "prejeli smo zahtevo", "prejeli smo vašo zahtevo", "je bila zahtevana",
    "za dokončanje",  "za prijavo v",    "da se prijavite",     "za ponastavitev",          "za potrditev",
    "za preverjanje", "za nadaljevanje", "za registracijo"};

constexpr DigitWord kDigitWords[] = {{"nič", '0'}, {"ena", '1'}, {"dve", '2'}, {"tri", '3'}, {"štiri", '4'},
    {"pet", '5'}, {"šest", '6'}, {"sedem", '7'}, {"osem", '8'}, {"devet", '9'}};

}  // namespace

constinit const LanguageWords kSlovenian{.tag = "sl",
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
