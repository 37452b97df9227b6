// Tajik.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кодро"};
constexpr std::string_view kKindWords[] = {"тахфиф", "тахфифи", "фармоиш"};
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

}  // namespace

constinit const LanguageWords kTajik{.tag = "tg",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
