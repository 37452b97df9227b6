// Marathi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"ऑर्डर", "सवलत",  "कूपन", "प्रोमो", "पिन",
                                           "टपाल", "ग्राहक", "भेट",  "ट्रॅकिंग", "बुकिंग"};
constexpr std::string_view kCodeKeywords[] = {"पडताळणी कोड",  "पुष्टीकरण कोड", "लॉग इन कोड",
                                              "एक-वेळ पासवर्ड", "एकवेळ पासवर्ड", "तुमचा कोड"};
constexpr std::string_view kOrderKeywords[] = {"ऑर्डर क्रमांक", "बीजक क्रमांक", "इनव्हॉइस क्रमांक", "ट्रॅकिंग क्रमांक"};
constexpr std::string_view kLinkPhrases[] = {"तुमचा", "हा तुमचा"};
constexpr std::string_view kBareTimeUnits[] = {"मिनिट"};
constexpr DurationUnit kDurationUnits[] = {{"मिनिट", 60}};

}  // namespace

constinit const LanguageWords kMarathi{.tag = "mr",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
