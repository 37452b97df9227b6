// Hindi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"कोड"};
constexpr std::string_view kKindWords[] = {"ऑर्डर", "पिन",   "कूपन",  "डिस्काउंट", "प्रोमो", "ट्रैकिंग", "रेफरल", "गिफ्ट",
                                           "छूट",   "उत्पाद", "बुकिंग", "डाक",     "त्रुटि",  "एरर",   "क्यूआर", "बार"};
constexpr std::string_view kNumberWords[] = {"फ़ोन", "फ़ोन", "फोन", "मोबाइल", "कॉल", "टेलीफोन", "हेल्पलाइन"};
constexpr std::string_view kCodeLinks[] = {"है", "आपका"};
constexpr std::string_view kCodeKeywords[] = {"सत्यापन कोड", "पुष्टिकरण कोड", "सुरक्षा कोड",
                                              "लॉगिन कोड",  "ओटीपी",       "वन टाइम पासवर्ड"};
constexpr std::string_view kOrderKeywords[] = {"ऑर्डर नंबर", "ऑर्डर संख्या", "ऑर्डर आईडी", "इनवॉइस नंबर", "ट्रैकिंग नंबर"};
constexpr std::string_view kLinkPhrases[] = {"आपका"};
constexpr std::string_view kValidityMarkers[] = {"मान्य", "वैध", "समाप्त"};
constexpr std::string_view kBareTimeUnits[] = {"मिनट", "सेकंड"};
constexpr DurationUnit kDurationUnits[] = {{"मिनट", 60}, {"सेकंड", 1}, {"घंटे", 3600}, {"घंटा", 3600}, {"दिन", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"साइन इन किया गया",
                                                "लॉग इन किया गया",
                                                "लॉगिन किया गया",
                                                "असामान्य साइन-इन",
                                                "असामान्य साइन इन",
                                                "असामान्य लॉगिन",
                                                "संदिग्ध लॉगिन",
                                                "संदिग्ध साइन-इन",
                                                "संदिग्ध साइन इन",
                                                "साइन-इन का प्रयास रोका",
                                                "साइन इन का प्रयास रोका",
                                                "लॉगिन का प्रयास रोका",
                                                "लॉगिन प्रयास ब्लॉक",
                                                "साइन-इन का प्रयास ब्लॉक",
                                                "असफल लॉगिन प्रयास",
                                                "विफल लॉगिन प्रयास",
                                                "नया डिवाइस जोड़ा गया",
                                                "नया डिवाइस जो\u095cा गया",
                                                "पासवर्ड बदल दिया गया",
                                                "पासवर्ड बदला गया",
                                                "पासवर्ड बदल गया",
                                                "पासवर्ड रीसेट कर दिया गया",
                                                "पासवर्ड रीसेट किया गया",
                                                "ईमेल पता बदल दिया गया",
                                                "ईमेल पता बदला गया",
                                                "ईमेल पता बदल गया",
                                                "फ़ोन नंबर जोड़ा गया",
                                                "\u095eोन नंबर जो\u095cा गया",
                                                "फोन नंबर जोड़ा गया",
                                                "फोन नंबर जो\u095cा गया",
                                                "मोबाइल नंबर जोड़ा गया",
                                                "मोबाइल नंबर जो\u095cा गया",
                                                "फ़ोन नंबर बदल दिया गया",
                                                "\u095eोन नंबर बदल दिया गया",
                                                "फोन नंबर बदल दिया गया",
                                                "फ़ोन नंबर बदला गया",
                                                "\u095eोन नंबर बदला गया",
                                                "फोन नंबर बदला गया",
                                                "मोबाइल नंबर बदला गया",
                                                "सत्यापन बंद कर दिया गया",
                                                "सत्यापन बंद किया गया",
                                                "प्रमाणीकरण बंद कर दिया गया",
                                                "सुरक्षा कुंजी जोड़ी गई",
                                                "सुरक्षा कुंजी जो\u095cी गई",
                                                "पासकी जोड़ी गई",
                                                "पासकी जो\u095cी गई",
                                                "खाता निलंबित कर दिया गया",
                                                "खाता निलंबित किया गया",
                                                "खाता लॉक कर दिया गया",
                                                "खाता बंद कर दिया गया",
                                                "खाता अक्षम कर दिया गया",
                                                "खाता ब्लॉक कर दिया गया"};
constexpr std::string_view kRequestPhrases[] = {
    "अनुरोध किया है",      "अनुरोध किया था",    "आपने अनुरोध किया",  "अनुरोध प्राप्त हुआ",   "अनुरोध मिला",
    "साइन इन करने के लिए", "लॉग इन करने के लिए", "लॉगिन करने के लिए", "रीसेट करने के लिए",   "सत्यापित करने के लिए",
    "पुष्टि करने के लिए",    "जारी रखने के लिए",   "पूरा करने के लिए",   "साइन अप करने के लिए"};

constexpr DigitWord kDigitWords[] = {{"शून्य", '0'}, {"एक", '1'}, {"दो", '2'}, {"तीन", '3'}, {"चार", '4'},
    {"पांच", '5'}, {"पाँच", '5'}, {"छह", '6'}, {"छः", '6'}, {"सात", '7'}, {"आठ", '8'}, {"नौ", '9'}};

}  // namespace

constinit const LanguageWords kHindi{.tag = "hi",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
