// Marathi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"ऑर्डर", "सवलत",  "कूपन", "प्रोमो", "पिन",
                                           "टपाल", "ग्राहक", "भेट",  "ट्रॅकिंग", "बुकिंग"};
constexpr std::string_view kNumberWords[] = {"फोन", "फ़ोन", "फ़ोन", "मोबाईल", "मोबाइल", "कॉल", "दूरध्वनी"};
constexpr std::string_view kCodeKeywords[] = {"पडताळणी कोड",  "पुष्टीकरण कोड", "लॉग इन कोड",
                                              "एक-वेळ पासवर्ड", "एकवेळ पासवर्ड", "तुमचा कोड"};
constexpr std::string_view kOrderKeywords[] = {"ऑर्डर क्रमांक", "बीजक क्रमांक", "इनव्हॉइस क्रमांक", "ट्रॅकिंग क्रमांक"};
constexpr std::string_view kLinkPhrases[] = {"तुमचा", "हा तुमचा"};
constexpr std::string_view kBareTimeUnits[] = {"मिनिट"};
constexpr DurationUnit kDurationUnits[] = {{"मिनिट", 60}};
constexpr std::string_view kNoticeKeywords[] = {
    "साइन इन केले गेले",           "लॉग इन केले गेले",           "साइन इन करण्यात आले",
    "लॉग इन करण्यात आले",        "असामान्य साइन-इन",        "असामान्य लॉगिन",
    "संशयास्पद लॉगिन",           "संशयास्पद साइन-इन",        "लॉगिनचा प्रयत्न अवरोधित",
    "साइन-इनचा प्रयत्न अवरोधित", "अयशस्वी लॉगिन प्रयत्न",     "नवीन डिव्हाइस जोडले गेले",
    "नवीन डिव्हाइस जोडण्यात आले", "पासवर्ड बदलला गेला",       "पासवर्ड बदलण्यात आला",
    "पासवर्ड बदलला आहे",         "पासवर्ड रीसेट करण्यात आला", "ईमेल पत्ता बदलला गेला",
    "ईमेल पत्ता बदलण्यात आला",    "फोन नंबर जोडला गेला",      "फोन नंबर जोडण्यात आला",
    "फोन नंबर बदलण्यात आला",     "पडताळणी बंद करण्यात आली",  "पडताळणी बंद केली गेली",
    "सुरक्षा की जोडली गेली",      "खाते निलंबित करण्यात आले",   "खाते निलंबित केले गेले",
    "खाते लॉक करण्यात आले",       "खाते अक्षम करण्यात आले",     "खाते ब्लॉक करण्यात आले"};
constexpr std::string_view kRequestPhrases[] = {
    "विनंती केली आहे",     "तुम्ही विनंती केली",  "विनंती प्राप्त झाली", "विनंती मिळाली",      "साइन इन करण्यासाठी",
    "लॉग इन करण्यासाठी", "लॉगिन करण्यासाठी", "रीसेट करण्यासाठी",   "सत्यापित करण्यासाठी", "पडताळणी करण्यासाठी",
    "पुष्टी करण्यासाठी",   "सुरू ठेवण्यासाठी",    "पूर्ण करण्यासाठी",    "नोंदणी करण्यासाठी"};

constexpr DigitWord kDigitWords[] = {{"शून्य", '0'}, {"एक", '1'}, {"दोन", '2'}, {"तीन", '3'}, {"चार", '4'},
    {"पाच", '5'}, {"सहा", '6'}, {"सात", '7'}, {"आठ", '8'}, {"नऊ", '9'}};

}  // namespace

constinit const LanguageWords kMarathi{.tag = "mr",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits,
                                       .notice_keywords = kNoticeKeywords,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
