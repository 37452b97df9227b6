// Malayalam.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"കോഡ്"};
constexpr std::string_view kKindWords[] = {"ഓർഡർ",  "ട്രാക്കിംഗ്", "ഡിസ്കൗണ്ട്", "കിഴിവ്", "കൂപ്പൺ",
                                           "പ്രൊമോ", "തപാൽ",     "സമ്മാന",   "ബുക്കിംഗ്"};
constexpr std::string_view kNumberWords[] = {"ഫോൺ", "മൊബൈൽ", "ടെലിഫോൺ"};
constexpr std::string_view kCodeKeywords[] = {"സ്ഥിരീകരണ കോഡ്", "പരിശോധനാ കോഡ്", "വെരിഫിക്കേഷൻ കോഡ്",      "സുരക്ഷാ കോഡ്",
                                              "ലോഗിൻ കോഡ്",    "ഒടിപി",        "ഒറ്റത്തവണ പാസ്\u200cവേഡ്", "ഒറ്റത്തവണ പാസ്വേഡ്",
                                              "നിങ്ങളുടെ കോഡ്"};
constexpr std::string_view kOrderKeywords[] = {"ഓർഡർ നമ്പർ", "ഓർഡർ ഐഡി", "ഇൻവോയ്സ് നമ്പർ", "ട്രാക്കിംഗ് നമ്പർ"};
constexpr std::string_view kLinkPhrases[] = {"നിങ്ങളുടെ", "ആണ് നിങ്ങളുടെ"};
constexpr std::string_view kValidityMarkers[] = {"സാധു"};
constexpr std::string_view kBareTimeUnits[] = {"മിനിറ്റ"};
constexpr DurationUnit kDurationUnits[] = {{"മിനിറ്റ", 60}};
constexpr std::string_view kNoticeKeywords[] = {
    "സൈൻ ഇൻ ചെയ്‌തു",
    "സൈൻ ഇൻ ചെയ്തു",
    "ലോഗിൻ ചെയ്‌തു",
    "ലോഗിൻ ചെയ്തു",
    "അസാധാരണമായ സൈൻ-ഇൻ",
    "അസാധാരണ ലോഗിൻ",
    "സംശയാസ്‌പദമായ ലോഗിൻ",
    "സംശയാസ്പദമായ ലോഗിൻ",
    "ലോഗിൻ ശ്രമം തടഞ്ഞു",
    "സൈൻ-ഇൻ ശ്രമം തടഞ്ഞു",
    "പരാജയപ്പെട്ട ലോഗിൻ ശ്രമം",
    "പുതിയ ഉപകരണം ചേർത്തു",
    "പാസ്‌വേഡ് മാറ്റിയിരിക്കുന്നു",
    "പാസ്വേഡ് മാറ്റിയിരിക്കുന്നു",
    "പാസ്‌വേഡ് മാറ്റിയിട്ടുണ്ട്",
    "പാസ്വേഡ് മാറ്റിയിട്ടുണ്ട്",
    "പാസ്‌വേഡ് മാറ്റി",
    "പാസ്വേഡ് മാറ്റി",
    "പാസ്‌വേഡ് റീസെറ്റ് ചെയ്‌തു",
    "പാസ്വേഡ് റീസെറ്റ് ചെയ്തു",
    "ഇമെയിൽ വിലാസം മാറ്റി",
    "ഇമെയിൽ വിലാസം മാറ്റിയിരിക്കുന്നു",
    "ഫോൺ നമ്പർ ചേർത്തു",
    "ഫോൺ നമ്പർ മാറ്റി",
    "സ്ഥിരീകരണം ഓഫാക്കി",
    "പരിശോധന ഓഫാക്കി",
    "സുരക്ഷാ കീ ചേർത്തു",
    "അക്കൗണ്ട് താൽക്കാലികമായി നിർത്തിവച്ചു",
    "അക്കൗണ്ട് സസ്പെൻഡ് ചെയ്‌തു",
    "അക്കൗണ്ട് സസ്പെൻഡ് ചെയ്തു",
    "അക്കൗണ്ട് ലോക്ക് ചെയ്‌തു",
    "അക്കൗണ്ട് ലോക്ക് ചെയ്തു",
    "അക്കൗണ്ട് പ്രവർത്തനരഹിതമാക്കി",
    "അക്കൗണ്ട് ബ്ലോക്ക് ചെയ്‌തു",
    "അക്കൗണ്ട് ബ്ലോക്ക് ചെയ്തു"};
constexpr std::string_view kRequestPhrases[] = {"അഭ്യർത്ഥിച്ചു",     "അഭ്യർഥിച്ചു",     "അഭ്യർത്ഥന ലഭിച്ചു", "അഭ്യർഥന ലഭിച്ചു",
                                                "സൈൻ ഇൻ ചെയ്യാൻ", "ലോഗിൻ ചെയ്യാൻ", "റീസെറ്റ് ചെയ്യാൻ", "പുനഃസജ്ജമാക്കാൻ",
                                                "സ്ഥിരീകരിക്കാൻ",  "പരിശോധിക്കാൻ",  "പൂർത്തിയാക്കാൻ",   "രജിസ്റ്റർ ചെയ്യാൻ"};

constexpr DigitWord kDigitWords[] = {{"പൂജ്യം", '0'}, {"ഒന്ന്", '1'}, {"രണ്ട്", '2'}, {"മൂന്ന്", '3'},
    {"നാല്", '4'}, {"അഞ്ച്", '5'}, {"ആറ്", '6'}, {"ഏഴ്", '7'}, {"എട്ട്", '8'}, {"ഒമ്പത്", '9'}, {"ഒൻപത്", '9'}};

}  // namespace

constinit const LanguageWords kMalayalam{.tag = "ml",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .number_words = kNumberWords,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .link_phrases = kLinkPhrases,
                                         .validity_markers = kValidityMarkers,
                                         .bare_time_units = kBareTimeUnits,
                                         .duration_units = kDurationUnits,
                                         .notice_keywords = kNoticeKeywords,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
