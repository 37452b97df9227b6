// Punjabi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ਕੋਡ"};
constexpr std::string_view kKindWords[] = {"ਆਰਡਰ", "ਟਰੈਕਿੰਗ", "ਛੂਟ",   "ਡਿਸਕਾਊਂਟ", "ਕੂਪਨ",   "ਪ੍ਰੋਮੋ", "ਪਿੰਨ",
                                           "ਡਾਕ",  "ਗਾਹਕ",  "ਤੋਹਫ਼ਾ", "ਤੋਹਫਾ",    "ਉਤਪਾਦ", "ਬੁਕਿੰਗ"};
constexpr std::string_view kCodeKeywords[] = {"ਪੁਸ਼ਟੀਕਰਨ ਕੋਡ",     "ਪੁ\u0a36ਟੀਕਰਨ ਕੋਡ", "ਤਸਦੀਕ ਕੋਡ", "ਪੜਤਾਲ ਕੋਡ",
                                              "ਸੁਰੱਖਿਆ ਕੋਡ",       "ਲੌਗਇਨ ਕੋਡ",         "ਲੌਗ-ਇਨ ਕੋਡ", "ਓਟੀਪੀ",
                                              "ਵਨ ਟਾਈਮ ਪਾਸਵਰਡ", "ਤੁਹਾਡਾ ਕੋਡ"};
constexpr std::string_view kOrderKeywords[] = {"ਆਰਡਰ ਨੰਬਰ", "ਆਰਡਰ ਆਈਡੀ", "ਇਨਵੌਇਸ ਨੰਬਰ", "ਟਰੈਕਿੰਗ ਨੰਬਰ"};
constexpr std::string_view kLinkPhrases[] = {"ਤੁਹਾਡਾ"};
constexpr std::string_view kValidityMarkers[] = {"ਵੈਧ"};
constexpr std::string_view kBareTimeUnits[] = {"ਮਿੰਟ"};
constexpr DurationUnit kDurationUnits[] = {{"ਮਿੰਟ", 60}};

}  // namespace

constinit const LanguageWords kPunjabi{.tag = "pa",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
