// Urdu.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"کوڈ"};
constexpr std::string_view kKindWords[] = {"آرڈر", "ٹریکنگ", "ڈسکاؤنٹ", "رعایتی", "کوپن", "پرومو",  "پوسٹل", "ڈاک",
                                           "پن",   "کسٹمر",  "گاہک",    "تحفہ",   "گفٹ",  "پروڈکٹ", "بکنگ",  "ریفرل"};
constexpr std::string_view kCodeKeywords[] = {"تصدیقی کوڈ",      "تصدیق کوڈ",  "توثیقی کوڈ",
                                              "سیکیورٹی کوڈ",    "حفاظتی کوڈ", "لاگ ان کوڈ",
                                              "ون ٹائم پاس ورڈ", "او ٹی پی",   "آپ کا کوڈ"};
constexpr std::string_view kOrderKeywords[] = {"آرڈر نمبر", "آرڈر آئی ڈی", "انوائس نمبر", "ٹریکنگ نمبر"};
constexpr std::string_view kLinkPhrases[] = {"آپ کا"};
constexpr std::string_view kValidityMarkers[] = {"درست ہے"};
constexpr std::string_view kBareTimeUnits[] = {"منٹ"};
constexpr DurationUnit kDurationUnits[] = {{"منٹ", 60}};

}  // namespace

constinit const LanguageWords kUrdu{.tag = "ur",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .code_keywords = kCodeKeywords,
                                    .order_keywords = kOrderKeywords,
                                    .link_phrases = kLinkPhrases,
                                    .validity_markers = kValidityMarkers,
                                    .bare_time_units = kBareTimeUnits,
                                    .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
