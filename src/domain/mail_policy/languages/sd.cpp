// Sindhi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ڪوڊ"};
constexpr std::string_view kKindWords[] = {"آرڊر", "ٽريڪنگ", "رعايت", "رعايتي", "ڪوپن", "پوسٽ"};
constexpr std::string_view kCodeKeywords[] = {"تصديقي ڪوڊ", "تصدیقی ڪوڊ", "تصديق ڪوڊ",        "سيڪيورٽي ڪوڊ",
                                              "حفاظتي ڪوڊ", "لاگ ان ڪوڊ", "هڪ ڀيري وارو ڪوڊ", "توهان جو ڪوڊ"};
constexpr std::string_view kOrderKeywords[] = {"آرڊر نمبر", "ٽريڪنگ نمبر"};
constexpr std::string_view kValidityMarkers[] = {"ڪارآمد"};
constexpr std::string_view kBareTimeUnits[] = {"منٽ"};
constexpr DurationUnit kDurationUnits[] = {{"منٽ", 60}};

}  // namespace

constinit const LanguageWords kSindhi{.tag = "sd",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
