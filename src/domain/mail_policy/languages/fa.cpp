// Persian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"کد", "کدی"};
constexpr std::string_view kKindWords[] = {"سفارش", "پیگیری", "رهگیری", "تخفیف", "پستی", "مشتری", "هدیه",
                                           "کوپن",  "محصول",  "رزرو",   "خطا",   "معرف", "دعوت"};
constexpr std::string_view kCodeLinks[] = {"شما", "است"};
constexpr std::string_view kCodeKeywords[] = {"کد تأیید",
                                              "کد تایید",
                                              "کد امنیتی",
                                              "کد ورود",
                                              "کد احراز هویت",
                                              "رمز پویا",
                                              "رمز یکبار مصرف",
                                              "رمز یک\u200cبار مصرف",
                                              "رمز یک بار مصرف",
                                              "رمز عبور یکبار مصرف",
                                              "رمز عبور یک\u200cبار مصرف",
                                              "رمز عبور یک بار مصرف",
                                              "کد یکبار مصرف",
                                              "کد یک\u200cبار مصرف",
                                              "کد یک بار مصرف"};
constexpr std::string_view kOrderKeywords[] = {"شماره سفارش", "کد سفارش",  "شماره فاکتور", "شماره پیگیری",
                                               "کد پیگیری",   "کد رهگیری", "شماره مرسوله"};
constexpr std::string_view kValidityMarkers[] = {"معتبر", "اعتبار"};
constexpr std::string_view kBareTimeUnits[] = {"دقیقه"};
constexpr DurationUnit kDurationUnits[] = {{"دقیق", 60}};

}  // namespace

constinit const LanguageWords kPersian{.tag = "fa",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
