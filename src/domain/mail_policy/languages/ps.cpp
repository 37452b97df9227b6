// Pashto.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"کوډ"};
constexpr std::string_view kKindWords[] = {"آرډر", "تخفیف", "کوپن", "پوستي", "تعقیب", "ډالۍ"};
constexpr std::string_view kCodeKeywords[] = {"تایید کوډ",    "تأیید کوډ",     "تاییدي کوډ", "تصدیق کوډ",  "تصدیقي کوډ",
                                              "امنیتي کوډ",   "امنیت کوډ",     "ننوتلو کوډ", "یو ځلي کوډ", "یوځلي کوډ",
                                              "یو ځلي پټنوم", "یو ځلي پاسورډ", "ستاسو کوډ"};
constexpr std::string_view kOrderKeywords[] = {"آرډر شمېره",   "آرډر شمیره",   "آرډر نمبر",
                                               "فرمایش شمېره", "فرمایش شمیره", "رسید شمېره",
                                               "رسید شمیره",   "تعقیب شمېره",  "تعقیب شمیره"};
constexpr std::string_view kValidityMarkers[] = {"کارآمد"};

}  // namespace

constinit const LanguageWords kPashto{.tag = "ps",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
