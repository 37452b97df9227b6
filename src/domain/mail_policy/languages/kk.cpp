// Kazakh.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодты", "кодыңыз", "кодыңызды"};
constexpr std::string_view kKindWords[] = {"жеңілдік", "промо",  "купон", "пошта",   "тапсырыс", "бақылау",
                                           "клиент",   "сыйлық", "өнім",  "брондау", "қате"};
constexpr std::string_view kCodeKeywords[] = {
    "растау коды",    "тексеру коды",        "верификация коды",     "қауіпсіздік коды", "кіру коды",
    "бір реттік код", "бір реттік құпиясөз", "бір реттік құпия сөз", "сіздің кодыңыз"};
constexpr std::string_view kOrderKeywords[] = {"тапсырыс нөмірі",   "шот нөмірі",  "шот-фактура нөмірі",
                                               "жөнелтілім нөмірі", "трек нөмірі", "бақылау нөмірі"};
constexpr std::string_view kLinkPhrases[] = {"сіздің", "— сіздің"};
constexpr std::string_view kValidityMarkers[] = {"жарамды"};

}  // namespace

constinit const LanguageWords kKazakh{.tag = "kk",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
