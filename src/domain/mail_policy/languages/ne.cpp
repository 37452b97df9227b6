// Nepali.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"छुट", "अर्डर", "कुपन", "प्रोमो", "उपहार", "पिन", "हुलाक"};
constexpr std::string_view kCodeLinks[] = {"हो", "तपाईंको"};

}  // namespace

constinit const LanguageWords kNepali{"ne", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
