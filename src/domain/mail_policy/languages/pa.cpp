// Punjabi.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ਕੋਡ"};
constexpr std::string_view kKindWords[] = {"ਆਰਡਰ", "ਟਰੈਕਿੰਗ", "ਛੂਟ",   "ਡਿਸਕਾਊਂਟ", "ਕੂਪਨ",   "ਪ੍ਰੋਮੋ", "ਪਿੰਨ",
                                           "ਡਾਕ",  "ਗਾਹਕ",  "ਤੋਹਫ਼ਾ", "ਤੋਹਫਾ",    "ਉਤਪਾਦ", "ਬੁਕਿੰਗ"};
constexpr std::string_view kNumberWords[] = {"ਫ਼ੋਨ", "ਫ਼ੋਨ", "ਫੋਨ", "ਮੋਬਾਈਲ", "ਕਾਲ"};
constexpr std::string_view kCodeKeywords[] = {"ਪੁਸ਼ਟੀਕਰਨ ਕੋਡ",     "ਪੁ\u0a36ਟੀਕਰਨ ਕੋਡ", "ਤਸਦੀਕ ਕੋਡ", "ਪੜਤਾਲ ਕੋਡ",
                                              "ਸੁਰੱਖਿਆ ਕੋਡ",       "ਲੌਗਇਨ ਕੋਡ",         "ਲੌਗ-ਇਨ ਕੋਡ", "ਓਟੀਪੀ",
                                              "ਵਨ ਟਾਈਮ ਪਾਸਵਰਡ", "ਤੁਹਾਡਾ ਕੋਡ"};
constexpr std::string_view kOrderKeywords[] = {"ਆਰਡਰ ਨੰਬਰ", "ਆਰਡਰ ਆਈਡੀ", "ਇਨਵੌਇਸ ਨੰਬਰ", "ਟਰੈਕਿੰਗ ਨੰਬਰ"};
constexpr std::string_view kLinkPhrases[] = {"ਤੁਹਾਡਾ"};
constexpr std::string_view kValidityMarkers[] = {"ਵੈਧ"};
constexpr std::string_view kBareTimeUnits[] = {"ਮਿੰਟ"};
constexpr DurationUnit kDurationUnits[] = {{"ਮਿੰਟ", 60}};
constexpr std::string_view kNoticeKeywords[] = {"ਸਾਈਨ ਇਨ ਕੀਤਾ ਗਿਆ",
                                                "ਲੌਗ ਇਨ ਕੀਤਾ ਗਿਆ",
                                                "ਲੌਗਇਨ ਕੀਤਾ ਗਿਆ",
                                                "ਅਸਧਾਰਨ ਸਾਈਨ-ਇਨ",
                                                "ਸ਼ੱਕੀ ਲੌਗ ਇਨ",
                                                "\u0a36ੱਕੀ ਲੌਗ ਇਨ",
                                                "ਸ਼ੱਕੀ ਸਾਈਨ-ਇਨ",
                                                "\u0a36ੱਕੀ ਸਾਈਨ-ਇਨ",
                                                "ਸ਼ੱਕੀ ਲੌਗਇਨ",
                                                "\u0a36ੱਕੀ ਲੌਗਇਨ",
                                                "ਲੌਗ ਇਨ ਦੀ ਕੋਸ਼ਿਸ਼ ਬਲੌਕ ਕੀਤੀ ਗਈ",
                                                "ਲੌਗ ਇਨ ਦੀ ਕੋ\u0a36ਿ\u0a36 ਬਲੌਕ ਕੀਤੀ ਗਈ",
                                                "ਸਾਈਨ-ਇਨ ਦੀ ਕੋਸ਼ਿਸ਼ ਬਲੌਕ ਕੀਤੀ ਗਈ",
                                                "ਸਾਈਨ-ਇਨ ਦੀ ਕੋ\u0a36ਿ\u0a36 ਬਲੌਕ ਕੀਤੀ ਗਈ",
                                                "ਅਸਫਲ ਲੌਗ ਇਨ",
                                                "ਨਵਾਂ ਡਿਵਾਈਸ ਜੋੜਿਆ ਗਿਆ",
                                                "ਨਵੀਂ ਡਿਵਾਈਸ ਜੋੜੀ ਗਈ",
                                                "ਪਾਸਵਰਡ ਬਦਲ ਦਿੱਤਾ ਗਿਆ",
                                                "ਪਾਸਵਰਡ ਬਦਲਿਆ ਗਿਆ",
                                                "ਪਾਸਵਰਡ ਰੀਸੈੱਟ ਕੀਤਾ ਗਿਆ",
                                                "ਈਮੇਲ ਪਤਾ ਬਦਲ ਦਿੱਤਾ ਗਿਆ",
                                                "ਈਮੇਲ ਪਤਾ ਬਦਲਿਆ ਗਿਆ",
                                                "ਫ਼ੋਨ ਨੰਬਰ ਜੋੜਿਆ ਗਿਆ",
                                                "\u0a5eੋਨ ਨੰਬਰ ਜੋੜਿਆ ਗਿਆ",
                                                "ਫੋਨ ਨੰਬਰ ਜੋੜਿਆ ਗਿਆ",
                                                "ਫ਼ੋਨ ਨੰਬਰ ਬਦਲਿਆ ਗਿਆ",
                                                "\u0a5eੋਨ ਨੰਬਰ ਬਦਲਿਆ ਗਿਆ",
                                                "ਫੋਨ ਨੰਬਰ ਬਦਲਿਆ ਗਿਆ",
                                                "ਪੁਸ਼ਟੀਕਰਨ ਬੰਦ ਕਰ ਦਿੱਤਾ ਗਿਆ",
                                                "ਪੁ\u0a36ਟੀਕਰਨ ਬੰਦ ਕਰ ਦਿੱਤਾ ਗਿਆ",
                                                "ਤਸਦੀਕ ਬੰਦ ਕਰ ਦਿੱਤੀ ਗਈ",
                                                "ਸੁਰੱਖਿਆ ਕੁੰਜੀ ਜੋੜੀ ਗਈ",
                                                "ਖਾਤਾ ਮੁਅੱਤਲ ਕਰ ਦਿੱਤਾ ਗਿਆ",
                                                "ਖਾਤਾ ਲੌਕ ਕਰ ਦਿੱਤਾ ਗਿਆ",
                                                "ਖਾਤਾ ਬੰਦ ਕਰ ਦਿੱਤਾ ਗਿਆ",
                                                "ਖਾਤਾ ਅਯੋਗ ਕਰ ਦਿੱਤਾ ਗਿਆ"};
constexpr std::string_view kRequestPhrases[] = {
    "ਬੇਨਤੀ ਕੀਤੀ ਹੈ", "ਤੁਸੀਂ ਬੇਨਤੀ ਕੀਤੀ", "ਬੇਨਤੀ ਪ੍ਰਾਪਤ ਹੋਈ", "ਬੇਨਤੀ ਮਿਲੀ",    "ਸਾਈਨ ਇਨ ਕਰਨ ਲਈ", "ਲੌਗ ਇਨ ਕਰਨ ਲਈ", "ਲੌਗਇਨ ਕਰਨ ਲਈ",
    "ਰੀਸੈੱਟ ਕਰਨ ਲਈ", "ਪੁਸ਼ਟੀ ਕਰਨ ਲਈ",   "ਪੁਸ਼ਟੀ ਕਰਨ ਲਈ",   "ਤਸਦੀਕ ਕਰਨ ਲਈ", "ਜਾਰੀ ਰੱਖਣ ਲਈ",    "ਪੂਰਾ ਕਰਨ ਲਈ"};

constexpr DigitWord kDigitWords[] = {{"ਸਿਫ਼ਰ", '0'}, {"ਸਿਫ਼ਰ", '0'}, {"ਸਿਫਰ", '0'}, {"ਇੱਕ", '1'}, {"ਦੋ", '2'},
    {"ਤਿੰਨ", '3'}, {"ਚਾਰ", '4'}, {"ਪੰਜ", '5'}, {"ਛੇ", '6'}, {"ਸੱਤ", '7'}, {"ਅੱਠ", '8'}, {"ਨੌਂ", '9'}, {"ਨੌ", '9'}};

}  // namespace

constinit const LanguageWords kPunjabi{.tag = "pa",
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
