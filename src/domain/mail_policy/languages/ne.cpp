// Nepali.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"छुट", "अर्डर", "कुपन", "प्रोमो", "उपहार", "पिन", "हुलाक"};
constexpr std::string_view kNumberWords[] = {"फोन", "मोबाइल", "टेलिफोन"};
constexpr std::string_view kCodeLinks[] = {"हो", "तपाईंको"};
constexpr std::string_view kCodeKeywords[] = {"प्रमाणीकरण कोड", "प्रमाणिकरण कोड", "पुष्टि कोड",   "लगइन कोड",
                                              "लग इन कोड",     "तपाईंको कोड",    "तपाईँको कोड", "एक पटकको पासवर्ड",
                                              "एक पटके पासवर्ड", "एकपटके पासवर्ड",  "ओटिपी"};
constexpr std::string_view kOrderKeywords[] = {"अर्डर नम्बर", "अर्डर नं", "बिल नम्बर", "इनभ्वाइस नम्बर", "ट्र्याकिङ नम्बर"};
constexpr std::string_view kLinkPhrases[] = {"तपाईंको"};
constexpr std::string_view kBareTimeUnits[] = {"मिनेट"};
constexpr DurationUnit kDurationUnits[] = {{"मिनेट", 60}};
constexpr std::string_view kNoticeKeywords[] = {"साइन इन गरिएको छ",
                                                "लग इन गरिएको छ",
                                                "लगइन गरिएको छ",
                                                "असामान्य साइन इन",
                                                "असामान्य लगइन",
                                                "शंकास्पद लगइन",
                                                "शंकास्पद साइन इन",
                                                "लगइन प्रयास रोकियो",
                                                "लगइन प्रयास अवरुद्ध",
                                                "असफल लगइन प्रयास",
                                                "नयाँ उपकरण थपिएको छ",
                                                "नयाँ डिभाइस थपियो",
                                                "पासवर्ड परिवर्तन गरिएको छ",
                                                "पासवर्ड परिवर्तन भयो",
                                                "पासवर्ड बदलिएको छ",
                                                "पासवर्ड रिसेट गरिएको छ",
                                                "इमेल ठेगाना परिवर्तन गरिएको छ",
                                                "इमेल ठेगाना परिवर्तन भयो",
                                                "फोन नम्बर थपिएको छ",
                                                "फोन नम्बर परिवर्तन गरिएको छ",
                                                "प्रमाणीकरण बन्द गरियो",
                                                "प्रमाणीकरण बन्द गरिएको छ",
                                                "सुरक्षा कुञ्जी थपिएको छ",
                                                "खाता निलम्बित गरिएको छ",
                                                "खाता निलम्बन गरिएको छ",
                                                "खाता लक गरिएको छ",
                                                "खाता निष्क्रिय गरिएको छ",
                                                "खाता बन्द गरिएको छ"};
constexpr std::string_view kRequestPhrases[] = {
    "अनुरोध गर्नुभएको", "अनुरोध गर्नुभयो",       "अनुरोध प्राप्त भयो", "अनुरोध प्राप्त गरेका", "रिसेट गर्न ", "रिसेट गर्नका लागि",
    "प्रमाणित गर्न ",  "प्रमाणित गर्नका लागि", "पुष्टि गर्न ",       "पुष्टि गर्नका लागि",  "पूरा गर्न ",  "दर्ता गर्न "};

constexpr DigitWord kDigitWords[] = {{"शून्य", '0'}, {"एक", '1'}, {"दुई", '2'}, {"तीन", '3'}, {"चार", '4'},
    {"पाँच", '5'}, {"छ", '6'}, {"सात", '7'}, {"आठ", '8'}, {"नौ", '9'}};

}  // namespace

constinit const LanguageWords kNepali{.tag = "ne",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits,
                                      .notice_keywords = kNoticeKeywords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
