// Hindi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"ऑर्डर", "पिन",   "कूपन",  "डिस्काउंट", "प्रोमो", "ट्रैकिंग", "रेफरल", "गिफ्ट",
                                           "छूट",   "उत्पाद", "बुकिंग", "डाक",     "त्रुटि",  "एरर",   "क्यूआर", "बार"};
constexpr std::string_view kCodeLinks[] = {"है", "आपका"};
constexpr std::string_view kCodeKeywords[] = {"सत्यापन कोड", "पुष्टिकरण कोड", "सुरक्षा कोड",
                                              "लॉगिन कोड",  "ओटीपी",       "वन टाइम पासवर्ड"};
constexpr std::string_view kOrderKeywords[] = {"ऑर्डर नंबर", "ऑर्डर संख्या", "ऑर्डर आईडी", "इनवॉइस नंबर", "ट्रैकिंग नंबर"};
constexpr std::string_view kLinkPhrases[] = {"आपका"};
constexpr std::string_view kValidityMarkers[] = {"मान्य", "वैध", "समाप्त"};
constexpr std::string_view kBareTimeUnits[] = {"मिनट", "सेकंड"};
constexpr DurationUnit kDurationUnits[] = {{"मिनट", 60}, {"सेकंड", 1}, {"घंटे", 3600}, {"घंटा", 3600}, {"दिन", 86400}};

}  // namespace

constinit const LanguageWords kHindi{.tag = "hi",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
