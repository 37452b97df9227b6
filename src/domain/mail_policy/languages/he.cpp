// Hebrew.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"קוד"};
constexpr std::string_view kWordPrefixes[] = {"ה", "ב", "ל", "ו", "מ", "ש", "כ", "וה", "שה", "בה", "לה", "מה", "כש"};
constexpr std::string_view kKindWords[] = {"קופון", "הקופון", "הנחה", "ההנחה", "הזמנה", "ההזמנה", "מעקב",
                                           "המעקב", "דואר",   "לקוח", "הלקוח", "מתנה",  "המתנה",  "מוצר",
                                           "המוצר", "שגיאה",  "הטבה", "ההטבה", "קידום", "הפניה"};
constexpr std::string_view kCodeLinks[] = {"הוא", "שלך", "שלכם"};
constexpr std::string_view kCodeKeywords[] = {"קוד אימות",   "קוד האימות", "קוד אבטחה",     "קוד חד פעמי",
                                              "קוד חד-פעמי", "קוד כניסה",  "סיסמה חד פעמית"};
constexpr std::string_view kOrderKeywords[] = {"מספר הזמנה", "מספר ההזמנה", "מספר חשבונית", "מספר מעקב"};
constexpr std::string_view kLinkPhrases[] = {"הוא"};
constexpr std::string_view kValidityMarkers[] = {"בתוקף", "תקף", "יפוג"};
constexpr std::string_view kBareTimeUnits[] = {"דקות", "דקה", "שניות"};
constexpr DurationUnit kDurationUnits[] = {{"דקות", 60},   {"דקה", 60},   {"שניות", 1},
                                           {"שעות", 3600}, {"שעה", 3600}, {"ימים", 86400}};

}  // namespace

constinit const LanguageWords kHebrew{.tag = "he",
                                      .code_words = kCodeWords,
                                      .word_prefixes = kWordPrefixes,
                                      .kind_words = kKindWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
