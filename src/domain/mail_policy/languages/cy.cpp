// Welsh.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"cod", "nghod"};
constexpr std::string_view kKindWords[] = {"disgownt", "archeb", "tracio", "olrhain", "anrheg", "cwsmer"};
constexpr std::string_view kCodeLinks[] = {"yw"};
// The mutated forms too ("dy god", "fy nghod").
constexpr std::string_view kCodeKeywords[] = {"cod dilysu",      "god dilysu",    "nghod dilysu",    "cod cadarnhau",
                                              "god cadarnhau",   "cod diogelwch", "god diogelwch",   "cod mewngofnodi",
                                              "god mewngofnodi", "cod untro",     "cyfrinair untro", "eich cod yw",
                                              "dy god yw"};
constexpr std::string_view kOrderKeywords[] = {"rhif archeb",     "rhif yr archeb", "rhif anfoneb",
                                               "rhif yr anfoneb", "rhif tracio",    "rhif olrhain"};
constexpr std::string_view kValidityMarkers[] = {"ddilys", "dilys am"};
constexpr DurationUnit kDurationUnits[] = {{"munudau", 60}, {"munud", 60}};

}  // namespace

constinit const LanguageWords kWelsh{.tag = "cy",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
