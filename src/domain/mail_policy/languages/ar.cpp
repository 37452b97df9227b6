// Arabic.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Only endings are spelled out here ("رمزك" is "your code", "رمزا" the accusative). What is joined
// in front comes from kWordPrefixes: "الرمز" is "ال" and "رمز".
constexpr std::string_view kCodeWords[] = {"رمز", "كود", "رمزك", "كودك", "رمزا"};
// Combined prefixes are entries of their own, so "بالرمز" needs one prefix taken off, not two.
// "لل" is "ل" with the article, which loses its alif. The longer forms stand before the single
// letters they begin with; a reader that took the first fit would otherwise leave "الرمز" from
// "بالرمز".
constexpr std::string_view kWordPrefixes[] = {"ال", "بال", "وال", "فال", "لل", "ب", "و", "ف", "ل"};
// Arabic puts the qualifier after the noun ("رمز الخصم", "الرمز البريدي"), so these mostly act as
// words following the code word. Several are listed with and without the article.
constexpr std::string_view kKindWords[] = {"الخصم",  "خصم",     "الطلب",   "طلب",     "تتبع",     "التتبع",
                                           "الشحنة", "الشحن",   "البريدي", "بريدي",   "العميل",   "الهدية",
                                           "هدية",   "القسيمة", "قسيمة",   "الكوبون", "كوبون",    "المنتج",
                                           "الحجز",  "الخطأ",   "الدعوة",  "الإحالة", "الترويجي", "ترويجي"};
// Several can follow one another: in "الرمز الخاص بك هو 551292" three links stand between the code
// word and the number. Masculine and feminine forms are both present.
constexpr std::string_view kCodeLinks[] = {"هو", "هي", "الخاص", "بك", "الخاصة", "كالتالي"};
// "رمز تحقق" needs its own entry beside "رمز التحقق" because the article falls inside the phrase,
// where a prefix on the first word cannot account for it.
constexpr std::string_view kCodeKeywords[] = {"رمز التحقق", "رمز تحقق",   "كود التحقق",     "رمز التأكيد",
                                              "رمز الأمان", "رمز الدخول", "رمز لمرة واحدة", "كلمة المرور لمرة واحدة"};
constexpr std::string_view kOrderKeywords[] = {"رقم الطلب", "رقم الفاتورة", "رقم التتبع", "رقم الشحنة"};
// Works in the opposite direction to kCodeLinks, with the number first: "551292 هو رمز التحقق".
constexpr std::string_view kLinkPhrases[] = {"هو"};
// "صالح" is also the beginning of the feminine "صالحة". The verb for expiring changes its first
// letter with gender, hence two entries.
constexpr std::string_view kValidityMarkers[] = {"صالح", "صلاحية", "ينتهي", "تنتهي"};
// The plurals change inside the word, so "دقيقة" is not found in "دقائق" and each form is listed.
constexpr std::string_view kBareTimeUnits[] = {"دقائق", "دقيقة", "ثوان", "ثانية"};
// Both numbers of a unit are needed with digits too: Arabic counts 3 to 10 with the plural and 11
// to 99 with the singular. "10 دقائق" gives 600 seconds, "15 دقيقة" 900 and "24 ساعة" 86400.
constexpr DurationUnit kDurationUnits[] = {{"دقائق", 60},  {"دقيقة", 60},   {"ثانية", 1},    {"ثوان", 1},
                                           {"ساعة", 3600}, {"ساعات", 3600}, {"أيام", 86400}, {"يوم", 86400}};

}  // namespace

// Members not named here stay empty spans, so this table adds nothing to those joined lists. The
// named ones must keep the order of LanguageWords, with .word_prefixes between .code_words and
// .kind_words.
constinit const LanguageWords kArabic{.tag = "ar",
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
