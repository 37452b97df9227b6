// Hindi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"ऑर्डर", "पिन",   "कूपन",  "डिस्काउंट", "प्रोमो", "ट्रैकिंग", "रेफरल", "गिफ्ट",
                                           "छूट",   "उत्पाद", "बुकिंग", "डाक",     "त्रुटि",  "एरर",   "क्यूआर", "बार"};
constexpr std::string_view kCodeLinks[] = {"है", "आपका"};

}  // namespace

constinit const LanguageWords kHindi{"hi", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
