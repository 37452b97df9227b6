// Serbian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода", "кодом"};
constexpr std::string_view kKindWords[] = {"pin",       "попуст",    "попуста",     "промо",  "поштански",
                                           "поруџбине", "праћења",   "пошиљке",     "купона", "купца",
                                           "поклон",    "производа", "резервације", "грешке"};
constexpr std::string_view kNumberWords[] = {"телефон", "тел", "број", "позовите", "мобилни", "факс"};
constexpr std::string_view kCodeLinks[] = {"је", "гласи"};
constexpr std::string_view kCodeKeywords[] = {
    "верификациони код", "код за верификацију", "код за потврду",      "потврдни код",
    "сигурносни код",    "безбедносни код",     "код за пријаву",      "код за пријављивање",
    "једнократни код",   "једнократна лозинка", "једнократну лозинку", "ваш код је",
    "код за проверу",    "једнократна шифра",   "једнократну шифру",   "шифра за потврду"};
constexpr std::string_view kOrderKeywords[] = {"број поруџбине", "број наруџбине", "број фактуре", "број за праћење",
                                               "број пошиљке"};
constexpr std::string_view kLinkPhrases[] = {"је ваш"};
constexpr std::string_view kValidityMarkers[] = {"важи"};
constexpr std::string_view kNoticeKeywords[] = {"нова пријава са",
                                                "нова пријава у",
                                                "пријавили сте се са новог",
                                                "неко се пријавио",
                                                "необична пријава",
                                                "сумњива пријава",
                                                "сумњив покушај пријаве",
                                                "покушај пријаве је блокиран",
                                                "блокирали смо покушај пријаве",
                                                "неуспешан покушај пријаве",
                                                "неуспели покушај пријаве",
                                                "додат је нови уређај",
                                                "нови уређај је додат",
                                                "лозинка је промењена",
                                                "ваша лозинка је промењена",
                                                "лозинка је ресетована",
                                                "адреса е-поште је промењена",
                                                "имејл адреса је промењена",
                                                "е-адреса је промењена",
                                                "додат је број телефона",
                                                "број телефона је промењен",
                                                "број телефона је додат",
                                                "у два корака је искључена",
                                                "у два корака је онемогућена",
                                                "двофакторска аутентификација је искључена",
                                                "додат је безбедносни кључ",
                                                "налог је суспендован",
                                                "налог је блокиран",
                                                "налог је закључан",
                                                "налог је деактивиран",
                                                "налог је онемогућен",
                                                "нова пријава на ваш",
                                                "нова пријава на налог"};
constexpr std::string_view kRequestPhrases[] = {
    "затражили сте",       "примили смо захтев",      "добили смо захтев",     "примили смо ваш захтев",
    "примили смо захтјев", "како бисте се пријавили", "да бисте се пријавили", "за ресетовање",
    "за потврду",          "за верификацију",         "за наставак",           "за довршетак",
    "за регистрацију"};

constexpr DigitWord kDigitWords[] = {{"нула", '0'}, {"nula", '0'}, {"један", '1'}, {"jedan", '1'}, {"два", '2'},
    {"dva", '2'}, {"три", '3'}, {"tri", '3'}, {"четири", '4'}, {"četiri", '4'}, {"пет", '5'}, {"pet", '5'},
    {"шест", '6'}, {"šest", '6'}, {"седам", '7'}, {"sedam", '7'}, {"осам", '8'}, {"osam", '8'}, {"девет", '9'},
    {"devet", '9'}};

}  // namespace

constinit const LanguageWords kSerbian{.tag = "sr",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .validity_markers = kValidityMarkers,
                                       .notice_keywords = kNoticeKeywords,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
