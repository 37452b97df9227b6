// Uyghur.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"كود", "كودى", "كودىڭىز", "كودنى"};
constexpr std::string_view kKindWords[] = {"ئېتىبار", "زاكاز", "بۇيرۇتما"};
constexpr std::string_view kNumberWords[] = {"تېلېفون", "تېل", "نومۇر"};
// Stems, for "كودى", "كودىڭىز".
constexpr std::string_view kCodeKeywords[] = {"دەلىللەش كود",       "جەزملەش كود",   "تەستىقلاش كود",
                                              "بىخەتەرلىك كود",     "كىرىش كود",     "بىر قېتىملىق كود",
                                              "بىر قېتىملىق پارول", "سىزنىڭ كودىڭىز"};
constexpr std::string_view kOrderKeywords[] = {"زاكاز نومۇرى", "بۇيرۇتما نومۇرى", "فاكتۇرا نومۇرى",
                                               "ئىز قوغلاش نومۇرى"};
constexpr std::string_view kValidityMarkers[] = {"ئىناۋەتلىك"};
constexpr std::string_view kBareTimeUnits[] = {"مىنۇت"};
constexpr DurationUnit kDurationUnits[] = {{"مىنۇت", 60}};
constexpr std::string_view kNoticeKeywords[] = {"يېڭى ئۈسكۈنىدىن كىردى",
                                                "ھېساباتىڭىزغا كىرىلدى",
                                                "ھېساباتىڭىزغا كىردى",
                                                "ئادەتتىن تاشقىرى كىرىش",
                                                "گۇمانلىق كىرىش",
                                                "كىرىش ئۇرۇنۇشى توسۇلدى",
                                                "مەغلۇپ بولغان كىرىش ئۇرۇنۇشى",
                                                "يېڭى ئۈسكۈنە قوشۇلدى",
                                                "پارولىڭىز ئۆزگەرتىلدى",
                                                "پارول ئۆزگەرتىلدى",
                                                "ئىم ئۆزگەرتىلدى",
                                                "مەخپىي نومۇر ئۆزگەرتىلدى",
                                                "پارول قايتا تەڭشەلدى",
                                                "ئېلخەت ئادرېسىڭىز ئۆزگەرتىلدى",
                                                "ئېلخەت ئادرېسى ئۆزگەرتىلدى",
                                                "تېلېفون نومۇرى قوشۇلدى",
                                                "تېلېفون نومۇرى ئۆزگەرتىلدى",
                                                "دەلىللەش تاقالدى",
                                                "دەلىللەش چەكلەندى",
                                                "بىخەتەرلىك ئاچقۇچى قوشۇلدى",
                                                "ھېساباتىڭىز توختىتىلدى",
                                                "ھېساباتىڭىز قۇلۇپلاندى",
                                                "ھېساباتىڭىز چەكلەندى",
                                                "ھېساباتىڭىز توسۇلدى"};
constexpr std::string_view kRequestPhrases[] = {
    "تەلەپ قىلدىڭىز", "تەلەپ تاپشۇرۇۋالدۇق", "تەلىپىڭىزنى تاپشۇرۇۋالدۇق", "كىرىش ئۈچۈن",    "ئەسلىگە كەلتۈرۈش ئۈچۈن",
    "جەزملەش ئۈچۈن",  "دەلىللەش ئۈچۈن",      "داۋاملاشتۇرۇش ئۈچۈن",       "تاماملاش ئۈچۈن", "تىزىملىتىش ئۈچۈن"};

constexpr DigitWord kDigitWords[] = {{"نۆل", '0'}, {"بىر", '1'}, {"ئىككى", '2'}, {"ئۈچ", '3'}, {"تۆت", '4'},
    {"بەش", '5'}, {"ئالتە", '6'}, {"يەتتە", '7'}, {"سەككىز", '8'}, {"توققۇز", '9'}};

}  // namespace

constinit const LanguageWords kUyghur{.tag = "ug",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits,
                                      .notice_keywords = kNoticeKeywords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
