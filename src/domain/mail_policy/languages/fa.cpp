// Persian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"کد", "کدی"};
constexpr std::string_view kKindWords[] = {"سفارش", "پیگیری", "رهگیری", "تخفیف", "پستی", "مشتری", "هدیه",
                                           "کوپن",  "محصول",  "رزرو",   "خطا",   "معرف", "دعوت"};
constexpr std::string_view kNumberWords[] = {"تلفن", "شماره", "موبایل", "فکس", "تماس"};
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
constexpr std::string_view kNoticeKeywords[] = {"ورود جدید به حساب",
                                                "از یک دستگاه جدید وارد",
                                                "از دستگاه جدید وارد",
                                                "وارد حساب شما شد",
                                                "وارد حساب کاربری شما شد",
                                                "ورود غیرعادی",
                                                "ورود مشکوک",
                                                "تلاش مشکوک برای ورود",
                                                "تلاش برای ورود مسدود شد",
                                                "یک تلاش برای ورود را مسدود",
                                                "تلاش ناموفق برای ورود",
                                                "دستگاه جدیدی اضافه شد",
                                                "دستگاه جدید اضافه شد",
                                                "رمز عبور تغییر کرد",
                                                "رمز عبور شما تغییر کرد",
                                                "رمز عبور تغییر یافت",
                                                "رمز عبور شما تغییر یافت",
                                                "گذرواژه تغییر کرد",
                                                "گذرواژه شما تغییر کرد",
                                                "رمز عبور بازنشانی شد",
                                                "گذرواژه بازنشانی شد",
                                                "ایمیل شما تغییر کرد",
                                                "آدرس ایمیل تغییر کرد",
                                                "نشانی ایمیل تغییر کرد",
                                                "شماره تلفن اضافه شد",
                                                "شماره تلفن تغییر کرد",
                                                "شماره موبایل تغییر کرد",
                                                "شماره موبایل اضافه شد",
                                                "دو مرحله‌ای غیرفعال شد",
                                                "دو مرحلهای غیرفعال شد",
                                                "دومرحله‌ای غیرفعال شد",
                                                "دومرحلهای غیرفعال شد",
                                                "دو مرحله ای غیرفعال شد",
                                                "دو مرحله‌ای خاموش شد",
                                                "دو مرحلهای خاموش شد",
                                                "کلید امنیتی اضافه شد",
                                                "حساب شما تعلیق شد",
                                                "حساب شما مسدود شد",
                                                "حساب کاربری شما مسدود شد",
                                                "حساب شما قفل شد",
                                                "حساب شما غیرفعال شد",
                                                "حساب کاربری شما غیرفعال شد"};
constexpr std::string_view kRequestPhrases[] = {"درخواست کرده\u200cاید",
                                                "درخواست کرده اید",
                                                "درخواست داده\u200cاید",
                                                "درخواست داده اید",
                                                "درخواستی دریافت کردیم",
                                                "درخواست شما را دریافت",
                                                "برای بازنشانی",
                                                "برای تأیید",
                                                "برای تایید",
                                                "برای ادامه",
                                                "برای تکمیل",
                                                "برای ثبت\u200cنام",
                                                "برای ثبت نام",
                                                "تا وارد حساب"};

constexpr DigitWord kDigitWords[] = {{"صفر", '0'}, {"یک", '1'}, {"دو", '2'}, {"سه", '3'}, {"چهار", '4'},
    {"پنج", '5'}, {"شش", '6'}, {"هفت", '7'}, {"هشت", '8'}, {"نه", '9'}};

}  // namespace

constinit const LanguageWords kPersian{.tag = "fa",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits,
                                       .notice_keywords = kNoticeKeywords,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
