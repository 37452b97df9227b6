// Gujarati.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"કોડ"};
constexpr std::string_view kKindWords[] = {"ઓર્ડર", "ઑર્ડર", "ટ્રેકિંગ", "ડિસ્કાઉન્ટ", "કૂપન",    "પ્રોમો",
                                           "પિન",  "ટપાલ", "ગ્રાહક", "ભેટ",       "ઉત્પાદન", "બુકિંગ"};
constexpr std::string_view kCodeKeywords[] = {"ચકાસણી કોડ", "પુષ્ટિકરણ કોડ", "સુરક્ષા કોડ",      "લૉગિન કોડ",
                                              "લોગિન કોડ",  "ઓટીપી",       "વન ટાઇમ પાસવર્ડ", "તમારો કોડ"};
constexpr std::string_view kOrderKeywords[] = {"ઓર્ડર નંબર", "ઑર્ડર નંબર", "ઇન્વૉઇસ નંબર", "ઇન્વોઇસ નંબર", "ટ્રેકિંગ નંબર"};
constexpr std::string_view kLinkPhrases[] = {"તમારો", "એ તમારો"};
constexpr std::string_view kValidityMarkers[] = {"માન્ય"};
constexpr std::string_view kBareTimeUnits[] = {"મિનિટ"};
constexpr DurationUnit kDurationUnits[] = {{"મિનિટ", 60}};

}  // namespace

constinit const LanguageWords kGujarati{.tag = "gu",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .link_phrases = kLinkPhrases,
                                        .validity_markers = kValidityMarkers,
                                        .bare_time_units = kBareTimeUnits,
                                        .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
