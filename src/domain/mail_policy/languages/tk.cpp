// Turkmen.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "koduňyz", "koduňyzy", "kodunyz"};
constexpr std::string_view kKindWords[] = {"arzanladyş", "sargyt", "yzarlama", "poçta", "sowgat"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "jaň", "mobil"};
// Stems, for "kody", "koduňyz".
constexpr std::string_view kCodeKeywords[] = {"tassyklama kod",     "barlag kod",    "howpsuzlyk kod",
                                              "giriş kod",          "giris kod",     "bir gezeklik kod",
                                              "bir gezeklik parol", "siziň koduňyz", "sizin kodunyz"};
constexpr std::string_view kOrderKeywords[] = {"sargyt belgisi",  "sargyt nomeri",         "sargydyň belgisi",
                                               "faktura belgisi", "hasap-faktura belgisi", "yzarlama belgisi",
                                               "yzarlama nomeri"};
constexpr std::string_view kValidityMarkers[] = {"hereket edýär", "hereket edyar"};
constexpr DurationUnit kDurationUnits[] = {{"minutlap", 60}, {"minudyň", 60}, {"sekundyň", 1}, {"sekunt", 1}};
constexpr std::string_view kNoticeKeywords[] = {"täze enjamdan girildi",
                                                "hasabyňyza girildi",
                                                "hasabyňyza täze enjamdan",
                                                "adaty bolmadyk giriş",
                                                "şübheli giriş",
                                                "giriş synanyşygy petiklendi",
                                                "şowsuz giriş synanyşygy",
                                                "täze enjam goşuldy",
                                                "açar sözi üýtgedildi",
                                                "açar sözüňiz üýtgedildi",
                                                "parol üýtgedildi",
                                                "parolyňyz üýtgedildi",
                                                "e-poçta salgysy üýtgedildi",
                                                "elektron poçta salgysy üýtgedildi",
                                                "telefon belgisi goşuldy",
                                                "telefon belgisi üýtgedildi",
                                                "tassyklama öçürildi",
                                                "howpsuzlyk açary goşuldy",
                                                "hasabyňyz petiklendi",
                                                "hasabyňyz bloklandy",
                                                "hasabyňyz togtadyldy",
                                                "hasap petiklendi"};
constexpr std::string_view kRequestPhrases[] = {
    "haýyş etdiňiz",    "haýyşyňyzy aldyk", "haýyş aldyk",      "girmek üçin",     "dikeltmek üçin",
    "tassyklamak üçin", "barlamak üçin",    "dowam etmek üçin", "tamamlamak üçin", "hasaba durmak üçin"};

constexpr DigitWord kDigitWords[] = {{"nol", '0'}, {"bir", '1'}, {"iki", '2'}, {"üç", '3'}, {"dört", '4'},
    {"bäş", '5'}, {"alty", '6'}, {"ýedi", '7'}, {"sekiz", '8'}, {"dokuz", '9'}};

}  // namespace

constinit const LanguageWords kTurkmen{.tag = "tk",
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
