// Kazakh.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Provides the Kazakh vocabulary for mail classification as kKazakh, tagged "kk". The tables hold
// lower-case words, some with case or possessive endings, and the initializer at the end assigns
// each to a field. It names no code_links or duration_units, so those stay at their defaults.
// Comparison is by exact bytes, so a Latin look-alike typed for a Cyrillic letter such as і or о
// would make an entry fail to match.
constexpr std::string_view kCodeWords[] = {"код", "кодты", "кодыңыз", "кодыңызды"};
// тапсырыс and бақылау also begin order keywords, and пошта occurs in the notice about a changed
// e-mail address, so these words qualify a code only when they stand beside one.
constexpr std::string_view kKindWords[] = {"жеңілдік", "промо",  "купон", "пошта",   "тапсырыс", "бақылау",
                                           "клиент",   "сыйлық", "өнім",  "брондау", "қате",     "өтініш"};
// нөмір is the stem of нөмірі, which ends each phrase in kOrderKeywords.
constexpr std::string_view kNumberWords[] = {"телефон", "тел", "нөмір", "қоңырау", "ұялы"};
constexpr std::string_view kCodeKeywords[] = {
    "растау коды",    "тексеру коды",        "верификация коды",     "қауіпсіздік коды", "кіру коды",
    "бір реттік код", "бір реттік құпиясөз", "бір реттік құпия сөз", "сіздің кодыңыз"};
constexpr std::string_view kOrderKeywords[] = {"тапсырыс нөмірі",   "шот нөмірі",  "шот-фактура нөмірі",
                                               "жөнелтілім нөмірі", "трек нөмірі", "бақылау нөмірі"};
// These suit a code placed before its label, as in "123456 — сіздің кодыңыз". The em dash and the
// space after it are part of the second entry; a hyphen there is a different string.
constexpr std::string_view kLinkPhrases[] = {"сіздің", "— сіздің"};
constexpr std::string_view kValidityMarkers[] = {"жарамды"};
// Password is spelled both құпиясөз and құпия сөз, with and without the possessive ending, so each
// combination has its own entry. кіру орындалды is general and lies inside the two longer phrases
// just above it.
constexpr std::string_view kNoticeKeywords[] = {"жаңа құрылғыдан кірді",
                                                "жаңа құрылғыдан кіру орындалды",
                                                "аккаунтыңызға кіру орындалды",
                                                "кіру орындалды",
                                                "біреу аккаунтыңызға кірді",
                                                "әдеттен тыс кіру",
                                                "күдікті кіру",
                                                "күдікті кіру әрекеті",
                                                "кіру әрекеті бұғатталды",
                                                "сәтсіз кіру әрекеті",
                                                "жаңа құрылғы қосылды",
                                                "құпиясөз өзгертілді",
                                                "құпия сөз өзгертілді",
                                                "құпиясөзіңіз өзгертілді",
                                                "құпия сөзіңіз өзгертілді",
                                                "құпиясөз қалпына келтірілді",
                                                "электрондық пошта мекенжайы өзгертілді",
                                                "электрондық пошта өзгертілді",
                                                "телефон нөмірі қосылды",
                                                "телефон нөмірі өзгертілді",
                                                "растау өшірілді",
                                                "аутентификация өшірілді",
                                                "қауіпсіздік кілті қосылды",
                                                "аккаунтыңыз бұғатталды",
                                                "аккаунт бұғатталды",
                                                "есептік жазба бұғатталды",
                                                "есептік жазбаңыз бұғатталды",
                                                "аккаунтыңыз тоқтатылды",
                                                "аккаунтыңыз өшірілді",
                                                "жаңа кіру жасалды"};
// Several entries pair a verb with үшін, "in order to". кіру alone is ambiguous, since it also
// appears in кіру коды and күдікті кіру.
constexpr std::string_view kRequestPhrases[] = {
    "сіз сұрадыңыз", "сұрау жібердіңіз", "сұрау алдық",     "сұрауыңызды алдық", "кіру үшін",   "қалпына келтіру үшін",
    "растау үшін",   "тексеру үшін",     "жалғастыру үшін", "аяқтау үшін",       "тіркелу үшін"};

// Two digit words collide with phrases above. бір, mapped to '1', is a full word in бір реттік
// код, "one-time code", so even whole-word matching finds it there. үш, mapped to '3', is the
// start of үшін in the request phrases.
constexpr DigitWord kDigitWords[] = {{"нөл", '0'}, {"бір", '1'}, {"екі", '2'}, {"үш", '3'}, {"төрт", '4'},
    {"бес", '5'}, {"алты", '6'}, {"жеті", '7'}, {"сегіз", '8'}, {"тоғыз", '9'}};

}  // namespace

// constinit makes the compiler reject this object if it cannot be initialized at compile time, so
// code running during static initialization can already read it.
constinit const LanguageWords kKazakh{.tag = "kk",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .validity_markers = kValidityMarkers,
                                      .notice_keywords = kNoticeKeywords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
