// Russian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода", "коду", "кодом", "коде"};
constexpr std::string_view kKindWords[] = {
    "pin",         "скидочный",       "подарочный",  "промо",   "почтовый",    "трек",
    "заказа",      "отслеживания",    "скидки",      "купона",  "клиента",     "товара",
    "продукта",    "бронирования",    "ошибки",      "страны",  "региона",     "города",
    "приглашения", "пригласительный", "реферальный", "посылки", "отправления", "штрих"};
constexpr std::string_view kNumberWords[] = {"телефон", "тел", "номер", "звоните", "позвоните"};
constexpr std::string_view kCodeLinks[] = {"—", "является", "это", "ниже"};
constexpr std::string_view kCodeKeywords[] = {"код подтверждения", "код проверки",     "проверочный код",
                                              "код верификации",   "код безопасности", "одноразовый код",
                                              "код для входа",     "ваш код:"};
constexpr std::string_view kOrderKeywords[] = {"номер заказа", "номер счета", "номер счёта"};
constexpr std::string_view kLinkPhrases[] = {"ваш", "— ваш"};
constexpr std::string_view kValidityMarkers[] = {"действител", "действует", "истекает"};
constexpr std::string_view kBareTimeUnits[] = {"минут", "секунд"};
constexpr DurationUnit kDurationUnits[] = {{"минут", 60},   {"секунд", 1},  {"час", 3600},
                                           {"дней", 86400}, {"дня", 86400}, {"день", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"предупреждение безопасности", "уведомление безопасности",
                                                "напоминание о безопасности"};
constexpr std::string_view kGreetings[] = {"здравствуйте", "уважаем",          "добрый день",
                                           "привет",       "добро пожаловать", "спасибо"};
constexpr std::string_view kSignOffs[] = {"с уважением", "всего доброго"};
constexpr std::string_view kFooterPhrases[] = {"все права защищены", "не отвечайте", "сформировано автоматически",
                                               "отправлено автоматически"};
constexpr std::string_view kReferenceLabels[] = {"номер обращения"};
constexpr std::string_view kTeamWords[] = {"команда"};

}  // namespace

constinit const LanguageWords kRussian{.tag = "ru",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits,
                                       .safety_headings = kSafetyHeadings,
                                       .greetings = kGreetings,
                                       .sign_offs = kSignOffs,
                                       .footer_phrases = kFooterPhrases,
                                       .reference_labels = kReferenceLabels,
                                       .team_words = kTeamWords};

}  // namespace tovu::domain::mail_policy::languages
