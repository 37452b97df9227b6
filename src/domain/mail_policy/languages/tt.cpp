// Tatar.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодны", "кодын", "кодыгыз"};
constexpr std::string_view kKindWords[] = {"ташлама"};
constexpr std::string_view kNumberWords[] = {"телефон", "тел", "номер", "шалтыратыгыз"};
// Stems, for "коды", "кодыгыз".
constexpr std::string_view kCodeKeywords[] = {
    "раслау код",        "тикшерү код",          "куркынычсызлык код",   "керү код",
    "бер тапкырлык код", "бер тапкырлык серсүз", "бер тапкырлык пароль", "сезнең кодыгыз"};
constexpr std::string_view kOrderKeywords[] = {"заказ номеры", "счет-фактура номеры", "күзәтү номеры"};
constexpr std::string_view kValidityMarkers[] = {"гамәлдә"};
constexpr std::string_view kNoticeKeywords[] = {"яңа җайланмадан керделәр",  "аккаунтыгызга керелде",
                                                "гадәти булмаган керү",      "шикле керү",
                                                "керү омтылышы блокланды",   "уңышсыз керү омтылышы",
                                                "яңа җайланма өстәлде",      "серсүз үзгәртелде",
                                                "серсүзегез үзгәртелде",     "пароль үзгәртелде",
                                                "паролегез үзгәртелде",      "электрон почта адресы үзгәртелде",
                                                "электрон почта үзгәртелде", "телефон номеры өстәлде",
                                                "телефон номеры үзгәртелде", "тикшерү сүндерелде",
                                                "аутентификация сүндерелде", "куркынычсызлык ачкычы өстәлде",
                                                "аккаунтыгыз блокланды",     "аккаунт блокланды",
                                                "аккаунтыгыз туктатылды",    "хисап язмасы блокланды"};
constexpr std::string_view kRequestPhrases[] = {"сез сорадыгыз", "сорау алдык", "сорауыгызны алдык", "керү өчен",
                                                "торгызу өчен",  "раслау өчен", "тикшерү өчен",      "дәвам итү өчен",
                                                "тәмамлау өчен", "теркәлү өчен"};

constexpr DigitWord kDigitWords[] = {{"нуль", '0'}, {"бер", '1'}, {"ике", '2'}, {"өч", '3'}, {"дүрт", '4'},
    {"биш", '5'}, {"алты", '6'}, {"җиде", '7'}, {"сигез", '8'}, {"тугыз", '9'}};

}  // namespace

constinit const LanguageWords kTatar{.tag = "tt",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
