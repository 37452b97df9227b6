// Hebrew.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"קוד"};
constexpr std::string_view kWordPrefixes[] = {"ה", "ב", "ל", "ו", "מ", "ש", "כ", "וה", "שה", "בה", "לה", "מה", "כש"};
constexpr std::string_view kKindWords[] = {"קופון", "הקופון", "הנחה", "ההנחה", "הזמנה", "ההזמנה", "מעקב",
                                           "המעקב", "דואר",   "לקוח", "הלקוח", "מתנה",  "המתנה",  "מוצר",
                                           "המוצר", "שגיאה",  "הטבה", "ההטבה", "קידום", "הפניה"};
constexpr std::string_view kNumberWords[] = {"טלפון", "טל", "נייד", "מספר", "התקשרו", "חייגו", "פקס"};
constexpr std::string_view kCodeLinks[] = {"הוא", "שלך", "שלכם"};
constexpr std::string_view kCodeKeywords[] = {"קוד אימות",   "קוד האימות", "קוד אבטחה",     "קוד חד פעמי",
                                              "קוד חד-פעמי", "קוד כניסה",  "סיסמה חד פעמית"};
constexpr std::string_view kOrderKeywords[] = {"מספר הזמנה", "מספר ההזמנה", "מספר חשבונית", "מספר מעקב"};
constexpr std::string_view kLinkPhrases[] = {"הוא"};
constexpr std::string_view kValidityMarkers[] = {"בתוקף", "תקף", "יפוג"};
constexpr std::string_view kBareTimeUnits[] = {"דקות", "דקה", "שניות"};
constexpr DurationUnit kDurationUnits[] = {{"דקות", 60},   {"דקה", 60},   {"שניות", 1},
                                           {"שעות", 3600}, {"שעה", 3600}, {"ימים", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"התחברות חדשה לחשבון",   "התחברות חדשה מ",
                                                "זיהינו התחברות חדשה",   "זיהינו כניסה חדשה",
                                                "כניסה חדשה לחשבון",     "מישהו התחבר",
                                                "התחברו לחשבון שלך",     "התחברות חריגה",
                                                "התחברות חשודה",         "כניסה חשודה",
                                                "ניסיון התחברות חשוד",   "ניסיון התחברות נחסם",
                                                "חסמנו ניסיון",          "ניסיון התחברות כושל",
                                                "ניסיון התחברות שנכשל",  "ניסיונות התחברות כושלים",
                                                "נוסף מכשיר חדש",        "מכשיר חדש נוסף",
                                                "הסיסמה שלך שונתה",      "הסיסמה שונתה",
                                                "הסיסמא שונתה",          "הסיסמה אופסה",
                                                "הסיסמה שלך אופסה",      "הסיסמה עודכנה",
                                                "כתובת האימייל שונתה",   "כתובת האימייל שלך שונתה",
                                                "כתובת הדוא״ל שונתה",    "כתובת המייל שונתה",
                                                "מספר טלפון נוסף",       "נוסף מספר טלפון",
                                                "מספר הטלפון שונה",      "מספר הטלפון שלך שונה",
                                                "האימות הדו-שלבי כובה",  "אימות דו-שלבי כובה",
                                                "האימות הדו שלבי כובה",  "האימות הדו-שלבי בוטל",
                                                "האימות הדו-שלבי הושבת", "כובה האימות",
                                                "נוסף מפתח אבטחה",       "מפתח אבטחה נוסף",
                                                "נוסף מפתח גישה",        "החשבון שלך הושעה",
                                                "החשבון הושעה",          "החשבון שלך ננעל",
                                                "החשבון ננעל",           "החשבון שלך נחסם",
                                                "החשבון נחסם",           "החשבון שלך הושבת",
                                                "החשבון הושבת"};
constexpr std::string_view kRequestPhrases[] = {
    "ביקשת",    "ביקשתם",   "קיבלנו בקשה", "קיבלנו את בקשתך", "התבקש",      "כדי להתחבר", "כדי להיכנס",
    "כדי לאפס", "כדי לאמת", "כדי לאשר",    "כדי להמשיך",      "כדי להשלים", "כדי להירשם"};

constexpr DigitWord kDigitWords[] = {{"אפס", '0'}, {"אחת", '1'}, {"אחד", '1'}, {"שתיים", '2'}, {"שניים", '2'},
    {"שתים", '2'}, {"שלוש", '3'}, {"שלושה", '3'}, {"ארבע", '4'}, {"ארבעה", '4'}, {"חמש", '5'}, {"חמישה", '5'},
    {"שש", '6'}, {"שישה", '6'}, {"שבע", '7'}, {"שבעה", '7'}, {"שמונה", '8'}, {"תשע", '9'}, {"תשעה", '9'}};

}  // namespace

constinit const LanguageWords kHebrew{.tag = "he",
                                      .code_words = kCodeWords,
                                      .word_prefixes = kWordPrefixes,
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
