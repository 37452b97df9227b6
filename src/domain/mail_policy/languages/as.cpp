// Assamese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ক'ড", "ক’ড", "কোড"};
constexpr std::string_view kKindWords[] = {"অৰ্ডাৰ", "ৰেহাই", "কুপন", "ডাক"};
// "ক'ড" with either apostrophe, and "কোড" as Bengali writes it.
constexpr std::string_view kCodeKeywords[] = {
    "সত্যাপন ক'ড", "সত্যাপন ক’ড", "সত্যাপন কোড", "নিশ্চিতকৰণ ক'ড", "নিশ্চিতকৰণ ক’ড", "নিশ্চিতকৰণ কোড",
    "সুৰক্ষা ক'ড",  "সুৰক্ষা ক’ড",  "সুৰক্ষা কোড",  "লগইন ক'ড",      "লগইন ক’ড",      "অ'টিপি",
    "অ’টিপি",     "অ'টি'পি",    "অ’টি’পি",    "আপোনাৰ ক'ড",    "আপোনাৰ ক’ড",    "আপোনাৰ কোড"};
constexpr std::string_view kOrderKeywords[] = {"অৰ্ডাৰ নম্বৰ", "অৰ্ডাৰ নং", "চালান নম্বৰ", "ট্ৰেকিং নম্বৰ"};

}  // namespace

constinit const LanguageWords kAssamese{.tag = "as",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
