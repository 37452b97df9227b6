// Urdu.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Supplies the Urdu vocabulary as constant tables, gathered into kUrdu at the end. Urdu has no
// letter case, so spelling, grammatical gender and spacing are what create variants here. The
// entries use the Urdu letters ی (U+06CC) and ک (U+06A9); the similar Arabic ي and ك are different
// bytes and would not compare equal, so take care with the keyboard layout when adding words.
constexpr std::string_view kCodeWords[] = {"کوڈ"};
// "پن" (pin) is also the end of "کوپن" (coupon) in the same list, so the two are told apart only
// by whole-word comparison.
constexpr std::string_view kKindWords[] = {"آرڈر", "ٹریکنگ", "ڈسکاؤنٹ", "رعایتی", "کوپن", "پرومو",  "پوسٹل", "ڈاک",
                                           "پن",   "کسٹمر",  "گاہک",    "تحفہ",   "گفٹ",  "پروڈکٹ", "بکنگ",  "ریفرل"};
// "ٹیلی فون" is written as two words; a word-by-word lookup still meets its second half through
// the entry "فون".
constexpr std::string_view kNumberWords[] = {"فون", "موبائل", "کال", "ٹیلی فون"};
// "او ٹی پی" is the abbreviation OTP spelled out by letter names, with spaces between them.
constexpr std::string_view kCodeKeywords[] = {"تصدیقی کوڈ",      "تصدیق کوڈ",  "توثیقی کوڈ",
                                              "سیکیورٹی کوڈ",    "حفاظتی کوڈ", "لاگ ان کوڈ",
                                              "ون ٹائم پاس ورڈ", "او ٹی پی",   "آپ کا کوڈ"};
constexpr std::string_view kOrderKeywords[] = {"آرڈر نمبر", "آرڈر آئی ڈی", "انوائس نمبر", "ٹریکنگ نمبر"};
// The words between number and noun when the number comes first, as in "123456 آپ کا کوڈ ہے"
// (123456 is your code).
constexpr std::string_view kLinkPhrases[] = {"آپ کا"};
constexpr std::string_view kValidityMarkers[] = {"درست ہے"};
constexpr std::string_view kBareTimeUnits[] = {"منٹ"};
// "منٹ" keeps the same form after any number, so one entry is enough: "10 منٹ" gives 10 * 60 = 600
// seconds.
constexpr DurationUnit kDurationUnits[] = {{"منٹ", 60}};
// The participle agrees with the noun: "نیا آلہ" is masculine and takes "کیا گیا", while "نئی
// ڈیوائس" is feminine and takes "کی گئی". A new phrase needs the ending that its own noun
// requires.
constexpr std::string_view kNoticeKeywords[] = {"سائن ان کیا گیا",
                                                "لاگ ان کیا گیا",
                                                "غیر معمولی سائن ان",
                                                "غیر معمولی لاگ ان",
                                                "مشکوک لاگ ان",
                                                "مشکوک سائن ان",
                                                "لاگ ان کی کوشش روک دی گئی",
                                                "سائن ان کی کوشش روک دی گئی",
                                                "لاگ ان کی ناکام کوشش",
                                                "ناکام لاگ ان",
                                                "نیا آلہ شامل کیا گیا",
                                                "نئی ڈیوائس شامل کی گئی",
                                                "پاس ورڈ تبدیل کر دیا گیا",
                                                "پاس ورڈ تبدیل کیا گیا",
                                                "پاس ورڈ تبدیل ہو گیا",
                                                "پاس ورڈ ری سیٹ کر دیا گیا",
                                                "ای میل پتہ تبدیل کر دیا گیا",
                                                "ای میل ایڈریس تبدیل کر دیا گیا",
                                                "ای میل تبدیل کر دی گئی",
                                                "فون نمبر شامل کیا گیا",
                                                "فون نمبر تبدیل کر دیا گیا",
                                                "موبائل نمبر تبدیل کر دیا گیا",
                                                "توثیق بند کر دی گئی",
                                                "تصدیق بند کر دی گئی",
                                                "سیکیورٹی کلید شامل کی گئی",
                                                "آپ کا اکاؤنٹ معطل کر دیا گیا",
                                                "اکاؤنٹ معطل کر دیا گیا",
                                                "اکاؤنٹ لاک کر دیا گیا",
                                                "اکاؤنٹ بلاک کر دیا گیا",
                                                "اکاؤنٹ غیر فعال کر دیا گیا"};
// The ending meaning "for" has two common spellings, "لیے" and "لئے". The sign-in, log-in and
// reset phrases are listed with both.
constexpr std::string_view kRequestPhrases[] = {
    "آپ نے درخواست کی",   "درخواست کی تھی",     "درخواست موصول ہوئی", "سائن ان کرنے کے لیے", "سائن ان کرنے کے لئے",
    "لاگ ان کرنے کے لیے", "لاگ ان کرنے کے لئے", "ری سیٹ کرنے کے لیے", "ری سیٹ کرنے کے لئے",  "تصدیق کرنے کے لیے",
    "تصدیق کے لیے",       "جاری رکھنے کے لیے",  "مکمل کرنے کے لیے"};

// "چھ" (6) also occurs inside the common word "کچھ" (some), so digit words have to be compared
// whole.
constexpr DigitWord kDigitWords[] = {{"صفر", '0'}, {"ایک", '1'}, {"دو", '2'}, {"تین", '3'}, {"چار", '4'},
    {"پانچ", '5'}, {"چھ", '6'}, {"سات", '7'}, {"آٹھ", '8'}, {"نو", '9'}};

}  // namespace

// Fields not named here, such as the event_* lists and secret_labels, take their default from
// LanguageWords. Account events are therefore described for Urdu only by the fixed phrases in
// notice_keywords.
constinit const LanguageWords kUrdu{.tag = "ur",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .number_words = kNumberWords,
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
