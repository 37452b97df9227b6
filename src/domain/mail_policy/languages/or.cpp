// Odia.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"କୋଡ", "କୋଡ୍"};
constexpr std::string_view kKindWords[] = {"ଅର୍ଡର", "ରିହାତି", "କୁପନ", "ଡାକ", "ଗ୍ରାହକ", "ଉପହାର", "ଟ୍ରାକିଂ"};
constexpr std::string_view kCodeKeywords[] = {"ଯାଞ୍ଚ କୋଡ",         "ଯାଞ୍ଚକରଣ କୋଡ",     "ସତ୍ୟାପନ କୋଡ", "ନିଶ୍ଚିତକରଣ କୋଡ",
                                              "ସୁରକ୍ଷା କୋଡ",        "ଲଗଇନ୍ କୋଡ",        "ଲଗଇନ କୋଡ",   "ଓଟିପି",
                                              "ୱାନ୍ ଟାଇମ୍ ପାସୱାର୍ଡ", "ଏକକାଳୀନ ପାସୱାର୍ଡ", "ଆପଣଙ୍କ କୋଡ",  "ଆପଣଙ୍କର କୋଡ"};
constexpr std::string_view kOrderKeywords[] = {"ଅର୍ଡର ନମ୍ବର", "ଅର୍ଡର ଆଇଡି", "ଇନଭଏସ ନମ୍ବର", "ଟ୍ରାକିଂ ନମ୍ବର"};
constexpr std::string_view kValidityMarkers[] = {"ବୈଧ"};
constexpr std::string_view kBareTimeUnits[] = {"ମିନିଟ"};
constexpr DurationUnit kDurationUnits[] = {{"ମିନିଟ", 60}};

}  // namespace

constinit const LanguageWords kOdia{.tag = "or",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .code_keywords = kCodeKeywords,
                                    .order_keywords = kOrderKeywords,
                                    .validity_markers = kValidityMarkers,
                                    .bare_time_units = kBareTimeUnits,
                                    .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
