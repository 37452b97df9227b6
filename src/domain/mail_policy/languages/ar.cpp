// Arabic.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"رمز", "كود", "رمزك", "كودك", "رمزا"};
constexpr std::string_view kWordPrefixes[] = {"ال", "بال", "وال", "فال", "لل", "ب", "و", "ف", "ل"};
constexpr std::string_view kKindWords[] = {"الخصم",  "خصم",     "الطلب",   "طلب",     "تتبع",     "التتبع",
                                           "الشحنة", "الشحن",   "البريدي", "بريدي",   "العميل",   "الهدية",
                                           "هدية",   "القسيمة", "قسيمة",   "الكوبون", "كوبون",    "المنتج",
                                           "الحجز",  "الخطأ",   "الدعوة",  "الإحالة", "الترويجي", "ترويجي"};
constexpr std::string_view kCodeLinks[] = {"هو", "هي", "الخاص", "بك", "الخاصة", "كالتالي"};

}  // namespace

constinit const LanguageWords kArabic{"ar", kCodeWords, kWordPrefixes, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
