// Latvian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kods", "kodu", "koda"};
constexpr std::string_view kKindWords[] = {"atlaides", "promo",  "pasūtījuma", "izsekošanas",  "pasta",
                                           "klienta",  "dāvanu", "produkta",   "rezervācijas", "kļūdas"};
constexpr std::string_view kNumberWords[] = {"tālrunis", "tālr", "tel", "telefons", "numurs", "zvaniet", "mob"};
constexpr std::string_view kCodeLinks[] = {"ir"};
constexpr std::string_view kCodeKeywords[] = {
    "verifikācijas kods", "verifikācijas kodu", "apstiprinājuma kods", "apstiprinājuma kodu", "pārbaudes kods",
    "pārbaudes kodu",     "drošības kods",      "drošības kodu",       "pieteikšanās kods",   "pieteikšanās kodu",
    "vienreizējais kods", "vienreizējo kodu",   "vienreizējā parole",  "vienreizējo paroli",  "jūsu kods ir"};
constexpr std::string_view kOrderKeywords[] = {"pasūtījuma numurs", "pasūtījuma nr",   "rēķina numurs",
                                               "rēķina nr",         "sūtījuma numurs", "izsekošanas numurs"};
constexpr std::string_view kLinkPhrases[] = {"ir jūsu", "ir"};
constexpr std::string_view kValidityMarkers[] = {"derīg"};
constexpr std::string_view kBareTimeUnits[] = {"minūt"};
constexpr DurationUnit kDurationUnits[] = {{"minūt", 60}, {"sekundes", 1}};
constexpr std::string_view kNoticeKeywords[] = {"pieteicāties no jaunas ierīces",
                                                "kontā pieteicās",
                                                "kāds pieteicās",
                                                "neparasta pieteikšanās",
                                                "aizdomīga pieteikšanās",
                                                "aizdomīgs pieteikšanās mēģinājums",
                                                "pieteikšanās mēģinājums tika bloķēts",
                                                "bloķējām pieteikšanās mēģinājumu",
                                                "neveiksmīgs pieteikšanās mēģinājums",
                                                "neveiksmīgi pieteikšanās mēģinājumi",
                                                "pievienota jauna ierīce",
                                                "jauna ierīce tika pievienota",
                                                "parole tika mainīta",
                                                "jūsu parole tika mainīta",
                                                "parole ir mainīta",
                                                "parole ir nomainīta",
                                                "parole tika nomainīta",
                                                "parole tika atiestatīta",
                                                "e-pasta adrese tika mainīta",
                                                "e-pasta adrese ir mainīta",
                                                "e-pasta adrese tika nomainīta",
                                                "pievienots tālruņa numurs",
                                                "tālruņa numurs tika pievienots",
                                                "tālruņa numurs tika mainīts",
                                                "tālruņa numurs ir mainīts",
                                                "verifikācija tika izslēgta",
                                                "verifikācija ir izslēgta",
                                                "autentifikācija tika izslēgta",
                                                "autentifikācija ir izslēgta",
                                                "tika izslēgta divpakāpju",
                                                "pievienota drošības atslēga",
                                                "drošības atslēga tika pievienota",
                                                "konts ir bloķēts",
                                                "jūsu konts ir bloķēts",
                                                "konts tika bloķēts",
                                                "konts ir apturēts",
                                                "konts tika apturēts",
                                                "konts ir atspējots",
                                                "konts tika deaktivizēts",
                                                "konts ir slēgts",
                                                "jauna pieteikšanās jūsu kontā",
                                                "jauna pieteikšanās kontā",
                                                "konstatēta jauna pieteikšanās"};
constexpr std::string_view kRequestPhrases[] = {
    "jūs pieprasījāt",  "pieprasījāt",     "saņēmām pieprasījumu", "saņēmām jūsu pieprasījumu", "lai pieteiktos",
    "lai pierakstītos", "lai atiestatītu", "atiestatīšanai",       "lai apstiprinātu",          "lai verificētu",
    "lai turpinātu",    "lai pabeigtu",    "lai reģistrētos"};

constexpr DigitWord kDigitWords[] = {{"nulle", '0'}, {"viens", '1'}, {"divi", '2'}, {"trīs", '3'}, {"četri", '4'},
    {"pieci", '5'}, {"seši", '6'}, {"septiņi", '7'}, {"astoņi", '8'}, {"deviņi", '9'}};

}  // namespace

constinit const LanguageWords kLatvian{.tag = "lv",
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
