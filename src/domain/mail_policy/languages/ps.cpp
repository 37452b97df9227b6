// Pashto.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"کوډ"};
constexpr std::string_view kKindWords[] = {"آرډر", "تخفیف", "کوپن", "پوستي", "تعقیب", "ډالۍ"};
constexpr std::string_view kNumberWords[] = {"تلیفون", "ټیلیفون", "شمېره", "شمیره", "موبایل"};
constexpr std::string_view kCodeKeywords[] = {"تایید کوډ",    "تأیید کوډ",     "تاییدي کوډ", "تصدیق کوډ",  "تصدیقي کوډ",
                                              "امنیتي کوډ",   "امنیت کوډ",     "ننوتلو کوډ", "یو ځلي کوډ", "یوځلي کوډ",
                                              "یو ځلي پټنوم", "یو ځلي پاسورډ", "ستاسو کوډ"};
constexpr std::string_view kOrderKeywords[] = {"آرډر شمېره",   "آرډر شمیره",   "آرډر نمبر",
                                               "فرمایش شمېره", "فرمایش شمیره", "رسید شمېره",
                                               "رسید شمیره",   "تعقیب شمېره",  "تعقیب شمیره"};
constexpr std::string_view kValidityMarkers[] = {"کارآمد"};
constexpr std::string_view kNoticeKeywords[] = {"ستاسو حساب ته ننوتل شوي",
                                                "ستاسو حساب ته څوک ننوتل",
                                                "غیر معمولي ننوتنه",
                                                "شکمنه ننوتنه",
                                                "د ننوتلو هڅه بنده شوه",
                                                "د ننوتلو ناکامه هڅه",
                                                "نوې وسیله اضافه شوه",
                                                "ستاسو پټنوم بدل شو",
                                                "پټنوم بدل شو",
                                                "پاسورډ بدل شو",
                                                "ستاسو پاسورډ بدل شو",
                                                "پټنوم بیا تنظیم شو",
                                                "بریښنالیک پته بدله شوه",
                                                "ستاسو بریښنالیک بدل شو",
                                                "د ایمیل پته بدله شوه",
                                                "د تلیفون شمیره اضافه شوه",
                                                "د تلیفون شمېره اضافه شوه",
                                                "د تلیفون شمیره بدله شوه",
                                                "تایید بند شو",
                                                "تایید غیر فعال شو",
                                                "امنیتي کیلي اضافه شوه",
                                                "ستاسو حساب وځنډول شو",
                                                "ستاسو حساب بند شو",
                                                "ستاسو حساب لاک شو",
                                                "ستاسو حساب غیر فعال شو",
                                                "حساب مو بند شو",
                                                "نوې ننوتنه ستاسو حساب ته"};
constexpr std::string_view kRequestPhrases[] = {
    "تاسو غوښتنه کړې",      "غوښتنه مو کړې", "غوښتنه ترلاسه کړه", "ستاسو غوښتنه ترلاسه", "د ننوتلو لپاره",
    "د بیا تنظیمولو لپاره", "د تایید لپاره", "د تصدیق لپاره",     "د دوام لپاره",        "د بشپړولو لپاره"};

constexpr DigitWord kDigitWords[] = {{"صفر", '0'}, {"یو", '1'}, {"دوه", '2'}, {"درې", '3'}, {"څلور", '4'},
    {"پنځه", '5'}, {"شپږ", '6'}, {"اووه", '7'}, {"اته", '8'}, {"نهه", '9'}};

}  // namespace

constinit const LanguageWords kPashto{.tag = "ps",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .notice_keywords = kNoticeKeywords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
