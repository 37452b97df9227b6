// Gujarati.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"કોડ"};
constexpr std::string_view kKindWords[] = {"ઓર્ડર", "ઑર્ડર", "ટ્રેકિંગ", "ડિસ્કાઉન્ટ", "કૂપન",    "પ્રોમો",
                                           "પિન",  "ટપાલ", "ગ્રાહક", "ભેટ",       "ઉત્પાદન", "બુકિંગ"};
constexpr std::string_view kNumberWords[] = {"ફોન", "મોબાઇલ", "કૉલ", "કોલ", "ટેલિફોન"};
constexpr std::string_view kCodeKeywords[] = {"ચકાસણી કોડ", "પુષ્ટિકરણ કોડ", "સુરક્ષા કોડ",      "લૉગિન કોડ",
                                              "લોગિન કોડ",  "ઓટીપી",       "વન ટાઇમ પાસવર્ડ", "તમારો કોડ"};
constexpr std::string_view kOrderKeywords[] = {"ઓર્ડર નંબર", "ઑર્ડર નંબર", "ઇન્વૉઇસ નંબર", "ઇન્વોઇસ નંબર", "ટ્રેકિંગ નંબર"};
constexpr std::string_view kLinkPhrases[] = {"તમારો", "એ તમારો"};
constexpr std::string_view kValidityMarkers[] = {"માન્ય"};
constexpr std::string_view kBareTimeUnits[] = {"મિનિટ"};
constexpr DurationUnit kDurationUnits[] = {{"મિનિટ", 60}};
constexpr std::string_view kNoticeKeywords[] = {"સાઇન ઇન કરવામાં આવ્યું",
                                                "લૉગ ઇન કરવામાં આવ્યું",
                                                "લોગ ઇન કરવામાં આવ્યું",
                                                "લૉગિન કરવામાં આવ્યું",
                                                "અસામાન્ય સાઇન-ઇન",
                                                "અસામાન્ય લૉગિન",
                                                "શંકાસ્પદ લૉગિન",
                                                "શંકાસ્પદ સાઇન-ઇન",
                                                "લૉગિનનો પ્રયાસ અવરોધિત",
                                                "સાઇન-ઇનનો પ્રયાસ અવરોધિત",
                                                "નિષ્ફળ લૉગિન પ્રયાસ",
                                                "નવું ઉપકરણ ઉમેરવામાં આવ્યું",
                                                "પાસવર્ડ બદલવામાં આવ્યો",
                                                "પાસવર્ડ બદલાયો",
                                                "પાસવર્ડ રીસેટ કરવામાં આવ્યો",
                                                "ઇમેઇલ સરનામું બદલવામાં આવ્યું",
                                                "ઈમેલ સરનામું બદલવામાં આવ્યું",
                                                "ફોન નંબર ઉમેરવામાં આવ્યો",
                                                "ફોન નંબર બદલવામાં આવ્યો",
                                                "ચકાસણી બંધ કરવામાં આવી",
                                                "સુરક્ષા કી ઉમેરવામાં આવી",
                                                "એકાઉન્ટ સસ્પેન્ડ કરવામાં આવ્યું",
                                                "એકાઉન્ટ લૉક કરવામાં આવ્યું",
                                                "એકાઉન્ટ નિષ્ક્રિય કરવામાં આવ્યું",
                                                "એકાઉન્ટ બ્લૉક કરવામાં આવ્યું",
                                                "ખાતું સસ્પેન્ડ કરવામાં આવ્યું"};
constexpr std::string_view kRequestPhrases[] = {
    "વિનંતી કરી છે",   "વિનંતી કરી હતી", "વિનંતી મળી",     "સાઇન ઇન કરવા માટે", "લૉગ ઇન કરવા માટે", "લોગ ઇન કરવા માટે",
    "રીસેટ કરવા માટે", "ચકાસવા માટે",    "પુષ્ટિ કરવા માટે", "ચાલુ રાખવા માટે",    "પૂર્ણ કરવા માટે",    "નોંધણી કરવા માટે"};

constexpr DigitWord kDigitWords[] = {{"શૂન્ય", '0'}, {"એક", '1'}, {"બે", '2'}, {"ત્રણ", '3'}, {"ચાર", '4'},
    {"પાંચ", '5'}, {"છ", '6'}, {"સાત", '7'}, {"આઠ", '8'}, {"નવ", '9'}};

}  // namespace

constinit const LanguageWords kGujarati{.tag = "gu",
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
