// Basque.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode", "kodea"};
constexpr std::string_view kKindWords[] = {"deskontu", "promozio", "posta",    "eskaera",   "jarraipen",
                                           "opari",    "bezero",   "produktu", "erreserba", "errore"};
constexpr std::string_view kNumberWords[] = {"telefonoa", "telefono", "tel", "zenbakia", "deitu", "mugikorra"};
// Stems, for "kodea", "kodearen", ...
constexpr std::string_view kCodeKeywords[] = {"egiaztapen-kode",
                                              "egiaztapen kode",
                                              "egiaztatze-kode",
                                              "egiaztatze kode",
                                              "berrespen-kode",
                                              "berrespen kode",
                                              "segurtasun-kode",
                                              "segurtasun kode",
                                              "saio-hasierako kode",
                                              "saioa hasteko kode",
                                              "sarbide-kode",
                                              "sarbide kode",
                                              "behin erabiltzeko kode",
                                              "behin erabiltzeko pasahitz",
                                              "zure kodea"};
constexpr std::string_view kOrderKeywords[] = {"eskaera-zenbaki",   "eskaera zenbaki",   "eskaeraren zenbaki",
                                               "faktura-zenbaki",   "faktura zenbaki",   "fakturaren zenbaki",
                                               "jarraipen-zenbaki", "jarraipen zenbaki", "bidalketa-zenbaki"};
constexpr std::string_view kValidityMarkers[] = {"balio du", "baliozko"};
constexpr DurationUnit kDurationUnits[] = {{"minutuz", 60}, {"minutuko", 60}, {"minutuan", 60}, {"segundoz", 1}};
constexpr std::string_view kNoticeKeywords[] = {"gailu berri batetik saioa hasi da",
                                                "gailu berri batean saioa hasi da",
                                                "saioa hasi da",
                                                "norbaitek saioa hasi du",
                                                "saio-hasiera ezohikoa",
                                                "saio-hasiera susmagarria",
                                                "saio-hasiera saiakera blokeatu da",
                                                "saioa hasteko saiakera blokeatu da",
                                                "huts egindako saio-hasiera",
                                                "gailu berria gehitu da",
                                                "pasahitza aldatu da",
                                                "zure pasahitza aldatu da",
                                                "pasahitza berrezarri da",
                                                "helbide elektronikoa aldatu da",
                                                "posta elektronikoa aldatu da",
                                                "telefono-zenbakia gehitu da",
                                                "telefono zenbakia gehitu da",
                                                "telefono-zenbakia aldatu da",
                                                "telefono zenbakia aldatu da",
                                                "egiaztapena desaktibatu da",
                                                "autentifikazioa desaktibatu da",
                                                "segurtasun-gakoa gehitu da",
                                                "kontua eten da",
                                                "zure kontua eten da",
                                                "kontua blokeatu da",
                                                "kontua desaktibatu da",
                                                "kontua blokeatuta dago",
                                                "saio-hasiera berria zure kontuan",
                                                "saio-hasiera berri bat hauteman"};
constexpr std::string_view kRequestPhrases[] = {
    "eskatu duzu",  "eskatu zenuen", "eskaera jaso dugu", "eskaera bat jaso", "zure eskaera jaso", "berrezartzeko",
    "egiaztatzeko", "berresteko",    "jarraitzeko",       "osatzeko",         "erregistratzeko",   "amaitzeko"};

constexpr DigitWord kDigitWords[] = {{"zero", '0'}, {"bat", '1'}, {"bi", '2'}, {"hiru", '3'}, {"lau", '4'},
    {"bost", '5'}, {"sei", '6'}, {"zazpi", '7'}, {"zortzi", '8'}, {"bederatzi", '9'}};

}  // namespace

constinit const LanguageWords kBasque{.tag = "eu",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .duration_units = kDurationUnits,
                                      .notice_keywords = kNoticeKeywords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
