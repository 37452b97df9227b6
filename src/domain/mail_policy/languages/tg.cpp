// Tajik.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодро"};
constexpr std::string_view kKindWords[] = {"тахфиф", "тахфифи", "фармоиш"};
constexpr std::string_view kNumberWords[] = {"телефон", "тел", "рақам", "занг", "мобилӣ"};
// With and without its own letters.
constexpr std::string_view kCodeKeywords[] = {"рамзи тасдиқ",    "коди тасдиқ",     "рамзи тасдик",   "коди тасдик",
                                              "рамзи амниятӣ",   "коди амниятӣ",    "рамзи амнияти",  "рамзи воридшавӣ",
                                              "коди воридшавӣ",  "рамзи воридшави", "рамзи яккарата", "коди яккарата",
                                              "пароли яккарата", "рамзи шумо",      "коди шумо"};
constexpr std::string_view kOrderKeywords[] = {"рақами фармоиш",   "раками фармоиш", "рақами супориш",
                                               "рақами ҳисобнома", "рақами пайгирӣ", "рақами пайгири"};
constexpr std::string_view kValidityMarkers[] = {"эътибор"};
constexpr std::string_view kBareTimeUnits[] = {"дақиқа"};
constexpr DurationUnit kDurationUnits[] = {{"дақиқа", 60}, {"дакика", 60}};
constexpr std::string_view kNoticeKeywords[] = {"аз дастгоҳи нав ворид шуд",
                                                "ба ҳисоби шумо ворид шуданд",
                                                "ба ҳисоби шумо ворид шуд",
                                                "воридшавии ғайриоддӣ",
                                                "воридшавии шубҳанок",
                                                "кӯшиши воридшавӣ манъ карда шуд",
                                                "кӯшиши воридшавӣ баста шуд",
                                                "кӯшиши ноком",
                                                "дастгоҳи нав илова шуд",
                                                "парол иваз карда шуд",
                                                "пароли шумо иваз карда шуд",
                                                "парол тағйир дода шуд",
                                                "пароли шумо тағйир ёфт",
                                                "суроғаи почтаи электронӣ иваз карда шуд",
                                                "почтаи электронӣ тағйир дода шуд",
                                                "рақами телефон илова шуд",
                                                "рақами телефон иваз карда шуд",
                                                "тасдиқи дуқадама хомӯш карда шуд",
                                                "тасдиқи думарҳила хомӯш карда шуд",
                                                "аутентификатсияи дуомила хомӯш карда шуд",
                                                "калиди амниятӣ илова шуд",
                                                "ҳисоби шумо баста шуд",
                                                "ҳисоби шумо манъ карда шуд",
                                                "ҳисоби шумо боздошта шуд",
                                                "аккаунти шумо баста шуд"};
constexpr std::string_view kRequestPhrases[] = {
    "шумо дархост кардед",   "дархост кардаед", "дархост гирифтем",  "дархости шуморо гирифтем", "барои ворид шудан",
    "барои барқарор кардан", "барои тасдиқ",    "барои идома додан", "барои анҷом додан",        "барои бақайдгирӣ"};

constexpr DigitWord kDigitWords[] = {{"сифр", '0'}, {"як", '1'}, {"ду", '2'}, {"се", '3'}, {"чор", '4'},
    {"панҷ", '5'}, {"шаш", '6'}, {"ҳафт", '7'}, {"ҳашт", '8'}, {"нӯҳ", '9'}};

}  // namespace

constinit const LanguageWords kTajik{.tag = "tg",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
