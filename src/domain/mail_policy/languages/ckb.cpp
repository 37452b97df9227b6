// Kurdish, Sorani.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"کۆد", "کۆدی", "کۆدەکە", "کۆدەکەت", "کۆدەکەتان"};
constexpr std::string_view kKindWords[] = {"داشکاندن", "داشکاندنی",   "داواکاری", "پۆست",
                                           "دیاری",    "بەدواداچوون", "کڕیار"};
constexpr std::string_view kNumberWords[] = {"تەلەفۆن", "مۆبایل", "ژمارە"};
constexpr std::string_view kCodeKeywords[] = {"کۆدی پشتڕاستکردنەوە", "کۆدی پشتراستکردنەوە", "کۆدی دڵنیاکردنەوە",
                                              "کۆدی دلنیاکردنەوە",   "کۆدی ئاسایش",         "کۆدی چوونەژوورەوە",
                                              "کۆدی یەکجاری",        "وشەی نهێنی یەکجاری"};
constexpr std::string_view kOrderKeywords[] = {"ژمارەی داواکاری", "ژمارەی فەرمایش", "ژمارەی پسوولە", "ژمارەی وەسڵ",
                                               "ژمارەی بەدواداچوون"};
constexpr std::string_view kValidityMarkers[] = {"بۆ ماوەی", "کارایە"};
constexpr std::string_view kBareTimeUnits[] = {"خولەک"};
constexpr DurationUnit kDurationUnits[] = {{"خولەک", 60}};
constexpr std::string_view kNoticeKeywords[] = {"چوونەژوورەوەی نوێ بۆ",
                                                "لە ئامێرێکی نوێوە چوویتە ژوورەوە",
                                                "لە ئامێرێکی نوێوە چوونە ژوورەوە",
                                                "کەسێک چووە ناو هەژمارەکەت",
                                                "چوونەژوورەوەی نائاسایی",
                                                "چوونەژوورەوەی گوماناوی",
                                                "هەوڵی چوونەژوورەوە بلۆک کرا",
                                                "هەوڵی چوونەژوورەوەی سەرنەکەوتوو",
                                                "ئامێرێکی نوێ زیادکرا",
                                                "ئامێرێکی نوێ زیاد کرا",
                                                "وشەی نهێنییەکەت گۆڕدرا",
                                                "وشەی نهێنی گۆڕدرا",
                                                "وشەی نهێنی گۆردرا",
                                                "تێپەڕەوشەکەت گۆڕدرا",
                                                "وشەی نهێنی ڕێکخرایەوە",
                                                "ناونیشانی ئیمەیڵەکەت گۆڕدرا",
                                                "ئیمەیڵەکەت گۆڕدرا",
                                                "ژمارەی تەلەفۆن زیادکرا",
                                                "ژمارەی مۆبایل زیادکرا",
                                                "ژمارەی تەلەفۆن گۆڕدرا",
                                                "هەنگاوی ناچالاک کرا",
                                                "هەنگاوی کوژێنرایەوە",
                                                "کلیلی ئاسایش زیادکرا",
                                                "هەژمارەکەت ڕاگیرا",
                                                "هەژمارەکەت داخرا",
                                                "هەژمارەکەت بلۆک کرا",
                                                "ئەکاونتەکەت ڕاگیرا",
                                                "ئەکاونتەکەت داخرا"};
constexpr std::string_view kRequestPhrases[] = {
    "داوات کردووە",  "داوات کرد",         "داواکارییەک",     "داواکارییەکەت",   "بۆ چوونەژوورەوە",
    "بۆ ڕێکخستنەوە", "بۆ پشتڕاستکردنەوە", "بۆ دڵنیابوونەوە", "بۆ بەردەوامبوون", "بۆ تەواوکردن"};

constexpr DigitWord kDigitWords[] = {{"سفر", '0'}, {"یەک", '1'}, {"دوو", '2'}, {"سێ", '3'}, {"چوار", '4'},
    {"پێنج", '5'}, {"شەش", '6'}, {"حەوت", '7'}, {"هەشت", '8'}, {"نۆ", '9'}};

}  // namespace

constinit const LanguageWords kSorani{.tag = "ckb",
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
