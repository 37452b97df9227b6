// Oromo.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodii", "koodiin"};
constexpr std::string_view kKindWords[] = {"hir", "ajajaa", "ajaja", "hordoffii"};
constexpr std::string_view kNumberWords[] = {"bilbila", "bilbilaa", "lakkoofsa"};
constexpr std::string_view kCodeLinks[] = {"keessan", "kee"};
constexpr std::string_view kCodeKeywords[] = {
    "koodii mirkaneessaa",         "koodiin mirkaneessaa", "koodii mirkaneessuu", "koodii nageenyaa",
    "koodiin nageenyaa",           "koodii seensaa",       "koodii seenuu",       "koodii yeroo tokkoo",
    "jecha icciitii yeroo tokkoo", "koodiin keessan",      "koodiin kee"};
constexpr std::string_view kOrderKeywords[] = {"lakkoofsa ajajaa", "lakkoofsa ajaja", "lakk. ajajaa",
                                               "lakkoofsa nagahee", "lakkoofsa hordoffii"};
constexpr std::string_view kNoticeKeywords[] = {"meeshaa haaraa irraa seenameera",
                                                "herrega keessan seenameera",
                                                "akkaawuntii keessan seenameera",
                                                "seensa baratamaa hin taane",
                                                "seensa shakkisiisaa",
                                                "yaaliin seensaa dhorkameera",
                                                "yaalii seensaa hin milkoofne",
                                                "meeshaan haaraan dabalameera",
                                                "jechi darbii keessan jijjiirameera",
                                                "jecha darbii jijjiirameera",
                                                "jechi icciitii jijjiirameera",
                                                "jecha icciitii keessan jijjiirameera",
                                                "jechi darbii haaromfameera",
                                                "teessoon imeelii jijjiirameera",
                                                "imeeliin keessan jijjiirameera",
                                                "lakkoofsi bilbilaa dabalameera",
                                                "lakkoofsi bilbilaa jijjiirameera",
                                                "mirkaneessi tarkaanfii lamaa dhaamsameera",
                                                "mirkaneessi sadarkaa lamaa cufameera",
                                                "furtuun nageenyaa dabalameera",
                                                "herregni keessan dhaabbateera",
                                                "herregni keessan cufameera",
                                                "herregni keessan uggurameera",
                                                "akkaawuntiin keessan cufameera"};
constexpr std::string_view kRequestPhrases[] = {
    "gaafattaniittu", "gaaffii keessan", "gaaffii fudhanneerra", "gaaffii argannee", "seenuuf",
    "mirkaneessuuf",  "haaromsuuf",      "itti fufuuf",          "xumuruuf",         "galmaa'uuf"};

constexpr DigitWord kDigitWords[] = {{"duwwaa", '0'}, {"tokko", '1'}, {"lama", '2'}, {"sadii", '3'}, {"afur", '4'},
    {"shan", '5'}, {"jaha", '6'}, {"torba", '7'}, {"saddeet", '8'}, {"sagal", '9'}};

}  // namespace

constinit const LanguageWords kOromo{.tag = "om",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
