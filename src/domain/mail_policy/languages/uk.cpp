// Ukrainian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "коду", "кодом", "коді"};
constexpr std::string_view kKindWords[] = {"pin",        "знижковий",   "подарунковий", "промо",   "поштовий",
                                           "замовлення", "відстеження", "відправлення", "знижки",  "купона",
                                           "клієнта",    "товару",      "бронювання",   "помилки", "країни",
                                           "запрошення", "реферальний", "штрих"};
constexpr std::string_view kCodeLinks[] = {"—", "є", "нижче"};
constexpr std::string_view kCodeKeywords[] = {"код підтвердження", "код перевірки", "перевірочний код",
                                              "код верифікації",   "код безпеки",   "одноразовий код",
                                              "код для входу"};
constexpr std::string_view kOrderKeywords[] = {"номер замовлення", "номер рахунку", "номер відправлення",
                                               "номер накладної"};
constexpr std::string_view kValidityMarkers[] = {"дійсн", "діє", "спливає"};
constexpr std::string_view kBareTimeUnits[] = {"хвилин"};
constexpr DurationUnit kDurationUnits[] = {{"хвилин", 60}, {"годин", 3600}, {"днів", 86400}};

}  // namespace

constinit const LanguageWords kUkrainian{.tag = "uk",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers,
                                         .bare_time_units = kBareTimeUnits,
                                         .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
