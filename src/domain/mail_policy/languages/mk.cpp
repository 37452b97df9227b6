// Macedonian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодот"};
constexpr std::string_view kKindWords[] = {"попуст",  "промо",  "поштенски", "нарачка",  "нарачката",
                                           "следење", "купон",  "подарок",   "производ", "резервација",
                                           "грешка",  "случај", "случајот",  "предмет"};
constexpr std::string_view kNumberWords[] = {"телефон", "тел", "број", "јавете", "мобилен", "факс"};
constexpr std::string_view kCodeLinks[] = {"е"};
constexpr std::string_view kCodeKeywords[] = {"код за верификација", "кодот за верификација", "верификациски код",
                                              "код за потврда",      "кодот за потврда",      "безбедносен код",
                                              "сигурносен код",      "код за најава",         "кодот за најава",
                                              "еднократна лозинка",  "вашиот код е"};
constexpr std::string_view kOrderKeywords[] = {"број на нарачка",   "број на нарачката", "број на фактура",
                                               "број на фактурата", "број за следење",   "број на пратка",
                                               "број на пратката"};
constexpr std::string_view kValidityMarkers[] = {"валид"};
constexpr std::string_view kNoticeKeywords[] = {"ново најавување на",
                                                "нова најава на вашата",
                                                "се најавивте од нов уред",
                                                "некој се најави",
                                                "невообичаено најавување",
                                                "сомнително најавување",
                                                "сомнителен обид за најавување",
                                                "обидот за најавување беше блокиран",
                                                "блокиравме обид за најавување",
                                                "неуспешен обид за најавување",
                                                "додаден е нов уред",
                                                "нов уред беше додаден",
                                                "лозинката е променета",
                                                "вашата лозинка е променета",
                                                "лозинката беше променета",
                                                "лозинката е ресетирана",
                                                "лозинката беше ресетирана",
                                                "е-поштата е променета",
                                                "адресата за е-пошта е променета",
                                                "е-адресата е променета",
                                                "додаден е телефонски број",
                                                "телефонскиот број е додаден",
                                                "телефонскиот број е променет",
                                                "во два чекора е исклучена",
                                                "со два фактори е исклучена",
                                                "додаден е безбедносен клуч",
                                                "сметката е суспендирана",
                                                "вашата сметка е суспендирана",
                                                "сметката е блокирана",
                                                "сметката е заклучена",
                                                "сметката е деактивирана",
                                                "профилот е блокиран"};
constexpr std::string_view kRequestPhrases[] = {
    "побаравте",         "добивме барање",      "примивме барање",      "го примивме вашето барање",
    "за да се најавите", "за да ја ресетирате", "за ресетирање",        "за да потврдите",
    "за да продолжите",  "за да завршите",      "за да се регистрирате"};

constexpr DigitWord kDigitWords[] = {{"нула", '0'}, {"еден", '1'}, {"два", '2'}, {"три", '3'}, {"четири", '4'},
    {"пет", '5'}, {"шест", '6'}, {"седум", '7'}, {"осум", '8'}, {"девет", '9'}};

}  // namespace

constinit const LanguageWords kMacedonian{.tag = "mk",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .number_words = kNumberWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .validity_markers = kValidityMarkers,
                                          .notice_keywords = kNoticeKeywords,
                                          .request_phrases = kRequestPhrases,
                                          .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
