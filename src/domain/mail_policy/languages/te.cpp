// Telugu.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"కోడ్", "కోడ్\u200cను", "కోడ్ను"};
constexpr std::string_view kKindWords[] = {"ఆర్డర్", "ట్రాకింగ్", "డిస్కౌంట్", "తగ్గింపు", "కూపన్",  "ప్రోమో",  "పిన్",
                                           "పోస్టల్", "తపాలా",   "కస్టమర్", "బహుమతి",  "ఉత్పత్తి", "బుకింగ్"};
constexpr std::string_view kNumberWords[] = {"ఫోన్", "మొబైల్", "టెలిఫోన్"};
constexpr std::string_view kCodeKeywords[] = {"ధృవీకరణ కోడ్", "ధ్రువీకరణ కోడ్", "నిర్ధారణ కోడ్",          "భద్రతా కోడ్",     "లాగిన్ కోడ్",
                                              "ఓటీపీ",       "ఓటిపి",        "వన్ టైమ్ పాస్\u200cవర్డ్", "వన్ టైమ్ పాస్వర్డ్", "మీ కోడ్"};
constexpr std::string_view kOrderKeywords[] = {"ఆర్డర్ నంబర్", "ఆర్డర్ ఐడి", "ఇన్\u200cవాయిస్ నంబర్", "ఇన్వాయిస్ నంబర్", "ట్రాకింగ్ నంబర్"};
constexpr std::string_view kLinkPhrases[] = {"మీ"};
constexpr std::string_view kValidityMarkers[] = {"చెల్లుబాటు"};
constexpr std::string_view kBareTimeUnits[] = {"నిమిష"};
constexpr DurationUnit kDurationUnits[] = {{"నిమిష", 60}};
constexpr std::string_view kNoticeKeywords[] = {
    "సైన్ ఇన్ చేయబడింది",
    "లాగిన్ చేయబడింది",
    "అసాధారణ సైన్-ఇన్",
    "అసాధారణ లాగిన్",
    "అనుమానాస్పద లాగిన్",
    "అనుమానాస్పద సైన్-ఇన్",
    "లాగిన్ ప్రయత్నం బ్లాక్ చేయబడింది",
    "సైన్-ఇన్ ప్రయత్నం బ్లాక్ చేయబడింది",
    "విఫలమైన లాగిన్ ప్రయత్నం",
    "కొత్త పరికరం జోడించబడింది",
    "పాస్‌వర్డ్ మార్చబడింది",
    "పాస్వర్డ్ మార్చబడింది",
    "పాస్‌వర్డ్ రీసెట్ చేయబడింది",
    "పాస్వర్డ్ రీసెట్ చేయబడింది",
    "ఇమెయిల్ చిరునామా మార్చబడింది",
    "ఈమెయిల్ చిరునామా మార్చబడింది",
    "ఫోన్ నంబర్ జోడించబడింది",
    "ఫోన్ నంబర్ మార్చబడింది",
    "ధృవీకరణ ఆఫ్ చేయబడింది",
    "ధృవీకరణ నిలిపివేయబడింది",
    "భద్రతా కీ జోడించబడింది",
    "ఖాతా సస్పెండ్ చేయబడింది",
    "ఖాతా నిలిపివేయబడింది",
    "ఖాతా లాక్ చేయబడింది",
    "ఖాతా బ్లాక్ చేయబడింది"};
constexpr std::string_view kRequestPhrases[] = {"మీరు అభ్యర్థించారు", "అభ్యర్థించారు",    "అభ్యర్థన అందింది", "అభ్యర్థనను స్వీకరించాము",
                                                "రీసెట్ చేయడానికి",     "ధృవీకరించడానికి",   "నిర్ధారించడానికి",    "కొనసాగించడానికి",
                                                "పూర్తి చేయడానికి",    "నమోదు చేసుకోవడానికి"};

constexpr DigitWord kDigitWords[] = {{"సున్నా", '0'}, {"ఒకటి", '1'}, {"రెండు", '2'}, {"మూడు", '3'},
    {"నాలుగు", '4'}, {"ఐదు", '5'}, {"ఆరు", '6'}, {"ఏడు", '7'}, {"ఎనిమిది", '8'}, {"తొమ్మిది", '9'}};

}  // namespace

constinit const LanguageWords kTelugu{.tag = "te",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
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
