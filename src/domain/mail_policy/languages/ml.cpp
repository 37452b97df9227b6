// Malayalam.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"കോഡ്"};
constexpr std::string_view kKindWords[] = {"ഓർഡർ",  "ട്രാക്കിംഗ്", "ഡിസ്കൗണ്ട്", "കിഴിവ്", "കൂപ്പൺ",
                                           "പ്രൊമോ", "തപാൽ",     "സമ്മാന",   "ബുക്കിംഗ്"};
constexpr std::string_view kCodeKeywords[] = {"സ്ഥിരീകരണ കോഡ്", "പരിശോധനാ കോഡ്", "വെരിഫിക്കേഷൻ കോഡ്",      "സുരക്ഷാ കോഡ്",
                                              "ലോഗിൻ കോഡ്",    "ഒടിപി",        "ഒറ്റത്തവണ പാസ്\u200cവേഡ്", "ഒറ്റത്തവണ പാസ്വേഡ്",
                                              "നിങ്ങളുടെ കോഡ്"};
constexpr std::string_view kOrderKeywords[] = {"ഓർഡർ നമ്പർ", "ഓർഡർ ഐഡി", "ഇൻവോയ്സ് നമ്പർ", "ട്രാക്കിംഗ് നമ്പർ"};
constexpr std::string_view kLinkPhrases[] = {"നിങ്ങളുടെ", "ആണ് നിങ്ങളുടെ"};
constexpr std::string_view kValidityMarkers[] = {"സാധു"};
constexpr std::string_view kBareTimeUnits[] = {"മിനിറ്റ"};
constexpr DurationUnit kDurationUnits[] = {{"മിനിറ്റ", 60}};

}  // namespace

constinit const LanguageWords kMalayalam{.tag = "ml",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .link_phrases = kLinkPhrases,
                                         .validity_markers = kValidityMarkers,
                                         .bare_time_units = kBareTimeUnits,
                                         .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
