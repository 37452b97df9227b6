// Persian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"کد", "کدی"};
constexpr std::string_view kKindWords[] = {"سفارش", "پیگیری", "رهگیری", "تخفیف", "پستی", "مشتری", "هدیه",
                                           "کوپن",  "محصول",  "رزرو",   "خطا",   "معرف", "دعوت"};
constexpr std::string_view kCodeLinks[] = {"شما", "است"};

}  // namespace

constinit const LanguageWords kPersian{"fa", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
