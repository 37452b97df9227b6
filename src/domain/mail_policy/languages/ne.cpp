// Nepali.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"छुट", "अर्डर", "कुपन", "प्रोमो", "उपहार", "पिन", "हुलाक"};
constexpr std::string_view kCodeLinks[] = {"हो", "तपाईंको"};
constexpr std::string_view kCodeKeywords[] = {"प्रमाणीकरण कोड", "प्रमाणिकरण कोड", "पुष्टि कोड",   "लगइन कोड",
                                              "लग इन कोड",     "तपाईंको कोड",    "तपाईँको कोड", "एक पटकको पासवर्ड",
                                              "एक पटके पासवर्ड", "एकपटके पासवर्ड",  "ओटिपी"};
constexpr std::string_view kOrderKeywords[] = {"अर्डर नम्बर", "अर्डर नं", "बिल नम्बर", "इनभ्वाइस नम्बर", "ट्र्याकिङ नम्बर"};
constexpr std::string_view kLinkPhrases[] = {"तपाईंको"};
constexpr std::string_view kBareTimeUnits[] = {"मिनेट"};
constexpr DurationUnit kDurationUnits[] = {{"मिनेट", 60}};

}  // namespace

constinit const LanguageWords kNepali{.tag = "ne",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
