// Sindhi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ڪوڊ"};
constexpr std::string_view kKindWords[] = {"آرڊر", "ٽريڪنگ", "رعايت", "رعايتي", "ڪوپن", "پوسٽ"};
constexpr std::string_view kNumberWords[] = {"فون", "موبائل", "ڪال"};
constexpr std::string_view kCodeKeywords[] = {"تصديقي ڪوڊ", "تصدیقی ڪوڊ", "تصديق ڪوڊ",        "سيڪيورٽي ڪوڊ",
                                              "حفاظتي ڪوڊ", "لاگ ان ڪوڊ", "هڪ ڀيري وارو ڪوڊ", "توهان جو ڪوڊ"};
constexpr std::string_view kOrderKeywords[] = {"آرڊر نمبر", "ٽريڪنگ نمبر"};
constexpr std::string_view kValidityMarkers[] = {"ڪارآمد"};
constexpr std::string_view kBareTimeUnits[] = {"منٽ"};
constexpr DurationUnit kDurationUnits[] = {{"منٽ", 60}};
constexpr std::string_view kNoticeKeywords[] = {"سائن ان ڪيو ويو",
                                                "لاگ ان ڪيو ويو",
                                                "غير معمولي لاگ ان",
                                                "مشڪوڪ لاگ ان",
                                                "لاگ ان جي ڪوشش بلاڪ ڪئي وئي",
                                                "ناڪام لاگ ان جي ڪوشش",
                                                "نئين ڊوائيس شامل ڪئي وئي",
                                                "پاس ورڊ تبديل ڪيو ويو",
                                                "توهان جو پاس ورڊ تبديل ڪيو ويو",
                                                "پاسورڊ تبديل ڪيو ويو",
                                                "پاس ورڊ ري سيٽ ڪيو ويو",
                                                "اي ميل پتو تبديل ڪيو ويو",
                                                "اي ميل ايڊريس تبديل ڪئي وئي",
                                                "فون نمبر شامل ڪيو ويو",
                                                "فون نمبر تبديل ڪيو ويو",
                                                "تصديق بند ڪئي وئي",
                                                "سيڪيورٽي ڪي شامل ڪئي وئي",
                                                "توهان جو اڪائونٽ معطل ڪيو ويو",
                                                "اڪائونٽ معطل ڪيو ويو",
                                                "اڪائونٽ لاڪ ڪيو ويو",
                                                "اڪائونٽ بلاڪ ڪيو ويو",
                                                "اڪائونٽ بند ڪيو ويو"};
constexpr std::string_view kRequestPhrases[] = {"توهان درخواست ڪئي", "درخواست ڪئي",    "درخواست ملي",
                                                "سائن ان ڪرڻ لاء",   "لاگ ان ڪرڻ لاء", "ري سيٽ ڪرڻ لاء",
                                                "تصديق ڪرڻ لاء",     "جاري رکڻ لاء",   "مڪمل ڪرڻ لاء"};

constexpr DigitWord kDigitWords[] = {{"صفر", '0'}, {"هڪ", '1'}, {"ٻه", '2'}, {"ٽي", '3'}, {"چار", '4'},
    {"پنج", '5'}, {"ڇهه", '6'}, {"ست", '7'}, {"اٺ", '8'}, {"نو", '9'}};

}  // namespace

constinit const LanguageWords kSindhi{.tag = "sd",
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
