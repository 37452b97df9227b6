// Swahili.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"msimbo"};
constexpr std::string_view kKindWords[] = {"punguzo",     "ofa",   "kuponi", "zawadi", "posta",    "agizo",   "oda",
                                           "ufuatiliaji", "mteja", "bidhaa", "ankara", "hitilafu", "mwaliko", "rufaa"};
constexpr std::string_view kNumberWords[] = {"simu", "piga"};
constexpr std::string_view kCodeLinks[] = {"wako", "wenu", "ni"};
constexpr std::string_view kCodeKeywords[] = {"msimbo wa uthibitishaji",
                                              "msimbo wa kuthibitisha",
                                              "msimbo wa uhakiki",
                                              "msimbo wa usalama",
                                              "msimbo wa kuingia",
                                              "msimbo wa mara moja",
                                              "nenosiri la mara moja",
                                              "msimbo wako ni",
                                              "msimbo wako wa uthibitishaji",
                                              "msimbo wako wa kuthibitisha",
                                              "msimbo wa kuweka upya",
                                              "msimbo wa kurejesha",
                                              "msimbo wa kubadilisha nenosiri"};
constexpr std::string_view kOrderKeywords[] = {"nambari ya agizo",       "namba ya agizo",      "nambari ya oda",
                                               "namba ya oda",           "nambari ya ankara",   "namba ya ankara",
                                               "nambari ya ufuatiliaji", "namba ya ufuatiliaji"};
constexpr std::string_view kLinkPhrases[] = {"ni"};
constexpr std::string_view kNoticeKeywords[] = {"umeingia kutoka kifaa kipya",
                                                "mtu ameingia kwenye akaunti",
                                                "akaunti yako imeingiwa",
                                                "kuingia kusiko kwa kawaida",
                                                "kuingia kwa kutiliwa shaka",
                                                "kuingia kunakotiliwa shaka",
                                                "jaribio la kuingia limezuiwa",
                                                "tumezuia jaribio la kuingia",
                                                "jaribio la kuingia lisilofanikiwa",
                                                "majaribio ya kuingia yaliyoshindwa",
                                                "kifaa kipya kimeongezwa",
                                                "nenosiri lako limebadilishwa",
                                                "nenosiri limebadilishwa",
                                                "nenosiri lako limewekwa upya",
                                                "nenosiri limewekwa upya",
                                                "anwani ya barua pepe imebadilishwa",
                                                "barua pepe yako imebadilishwa",
                                                "nambari ya simu imeongezwa",
                                                "namba ya simu imeongezwa",
                                                "nambari ya simu imebadilishwa",
                                                "namba ya simu imebadilishwa",
                                                "uthibitishaji umezimwa",
                                                "ufunguo wa usalama umeongezwa",
                                                "akaunti yako imesimamishwa",
                                                "akaunti yako imefungwa",
                                                "akaunti yako imezuiwa",
                                                "akaunti imesimamishwa"};
constexpr std::string_view kRequestPhrases[] = {"umeomba",
                                                "uliomba",
                                                "ulioomba",
                                                "mliomba",
                                                "tumepokea ombi",
                                                "tumepokea ombi lako",
                                                "ombi la kuweka upya",
                                                "ili kuingia",
                                                "ili kuthibitisha",
                                                "ili kuweka upya",
                                                "ili kuendelea",
                                                "ili kukamilisha",
                                                "ili kujisajili"};

constexpr DigitWord kDigitWords[] = {{"sifuri", '0'}, {"moja", '1'}, {"mbili", '2'}, {"tatu", '3'}, {"nne", '4'},
    {"tano", '5'}, {"sita", '6'}, {"saba", '7'}, {"nane", '8'}, {"tisa", '9'}};

}  // namespace

constinit const LanguageWords kSwahili{.tag = "sw",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .notice_keywords = kNoticeKeywords,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
