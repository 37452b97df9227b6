// Kurdish, Kurmanji.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "koda", "kodê"};
constexpr std::string_view kKindWords[] = {"daxistinê", "daxistine", "siparîşê",  "siparişê",
                                           "siparise",  "fermanê",   "şopandinê", "sopandine"};
constexpr std::string_view kCodeLinks[] = {"te", "we"};
// With and without its diacritics.
constexpr std::string_view kCodeKeywords[] = {"koda piştrastkirinê",
                                              "koda te ya piştrastkirinê",
                                              "koda we ya piştrastkirinê",
                                              "koda pistrastkirine",
                                              "koda te ya pistrastkirine",
                                              "koda verastkirinê",
                                              "koda verastkirine",
                                              "koda ewlehiyê",
                                              "koda ewlehiye",
                                              "koda têketinê",
                                              "koda teketine",
                                              "koda yekcarî",
                                              "koda yekcari",
                                              "şîfreya yekcarî",
                                              "sifreya yekcari"};
constexpr std::string_view kOrderKeywords[] = {"hejmara siparîşê",  "hejmara siparişê", "hejmara siparise",
                                               "hejmara fermanê",   "hejmara fatûreyê", "hejmara fatureye",
                                               "hejmara şopandinê", "hejmara sopandine"};
constexpr std::string_view kValidityMarkers[] = {"derbasdar"};
constexpr std::string_view kBareTimeUnits[] = {"deqîqe"};
constexpr DurationUnit kDurationUnits[] = {{"deqîqe", 60}, {"deqiqeyan", 60}, {"deqiqe", 60}};

}  // namespace

constinit const LanguageWords kKurmanji{.tag = "ku",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .bare_time_units = kBareTimeUnits,
                                        .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
