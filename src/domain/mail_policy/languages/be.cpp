// Belarusian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода"};
constexpr std::string_view kKindWords[] = {"зніжкі", "зніжкавы",     "промо",   "паштовы", "заказу",
                                           "замовы", "адсочвання",   "купона",  "кліента", "падарункавы",
                                           "тавару", "браніравання", "памылкі", "штрых"};
constexpr std::string_view kNumberWords[] = {"тэлефон",       "тэл",      "нумар", "тэлефануйце",
                                             "патэлефануйце", "мабільны", "факс"};
constexpr std::string_view kCodeKeywords[] = {"код пацверджання", "код праверкі",     "код верыфікацыі",
                                              "код бяспекі",      "код для ўваходу",  "код уваходу",
                                              "аднаразовы код",   "аднаразовы пароль"};
constexpr std::string_view kOrderKeywords[] = {"нумар заказу",      "нумар замовы",     "нумар рахунку",
                                               "нумар адпраўлення", "нумар адсочвання", "трэк-нумар"};
constexpr std::string_view kValidityMarkers[] = {"дзейнічае", "сапраўдн"};
constexpr std::string_view kBareTimeUnits[] = {"хвілін"};
constexpr DurationUnit kDurationUnits[] = {{"хвілін", 60}};
constexpr std::string_view kNoticeKeywords[] = {"выкананы ўваход",
                                                "выкананы уваход",
                                                "нехта ўвайшоў",
                                                "нехта увайшоў",
                                                "незвычайны ўваход",
                                                "падазроны ўваход",
                                                "падазроная спроба ўваходу",
                                                "спроба ўваходу заблакіравана",
                                                "заблакіравалі спробу ўваходу",
                                                "няўдалая спроба ўваходу",
                                                "дададзена новая прылада",
                                                "пароль зменены",
                                                "ваш пароль быў зменены",
                                                "пароль быў зменены",
                                                "пароль скінуты",
                                                "адрас электроннай пошты зменены",
                                                "адрас электроннай пошты быў зменены",
                                                "дададзены нумар тэлефона",
                                                "нумар тэлефона зменены",
                                                "двухэтапная праверка адключана",
                                                "двухфактарная аўтэнтыфікацыя адключана",
                                                "дададзены ключ бяспекі",
                                                "акаўнт заблакіраваны",
                                                "уліковы запіс заблакіраваны",
                                                "акаўнт прыпынены",
                                                "акаўнт адключаны",
                                                "уліковы запіс адключаны",
                                                "новы ўваход у",
                                                "новы уваход у",
                                                "новы ўваход ў"};
constexpr std::string_view kRequestPhrases[] = {
    "вы запыталі",    "вы запрасілі",  "атрымалі запыт",      "атрымалі ваш запыт", "паступіў запыт",
    "каб увайсці",    "каб скінуць",   "для скіду",           "каб пацвердзіць",    "для пацвярджэння",
    "каб працягнуць", "каб завяршыць", "каб зарэгістравацца", "каб пераканацца"};

constexpr DigitWord kDigitWords[] = {{"нуль", '0'}, {"адзін", '1'}, {"адна", '1'}, {"два", '2'}, {"дзве", '2'},
    {"тры", '3'}, {"чатыры", '4'}, {"пяць", '5'}, {"шэсць", '6'}, {"сем", '7'}, {"восем", '8'}, {"дзевяць", '9'}};

}  // namespace

constinit const LanguageWords kBelarusian{.tag = "be",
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
