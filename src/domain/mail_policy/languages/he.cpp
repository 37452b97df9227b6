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

}  // namespace

constinit const LanguageWords kHebrew{"he", kCodeWords, kWordPrefixes, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
