// Basque.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode", "kodea"};
constexpr std::string_view kKindWords[] = {"deskontu", "promozio", "posta",    "eskaera",   "jarraipen",
                                           "opari",    "bezero",   "produktu", "erreserba", "errore"};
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

}  // namespace

constinit const LanguageWords kBasque{.tag = "eu",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
