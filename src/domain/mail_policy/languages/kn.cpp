// Kannada.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ಕೋಡ್", "ಕೋಡನ್ನು"};
constexpr std::string_view kKindWords[] = {"ಆರ್ಡರ್", "ಟ್ರ್ಯಾಕಿಂಗ್", "ರಿಯಾಯಿತಿ", "ಡಿಸ್ಕೌಂಟ್",  "ಕೂಪನ್",  "ಪ್ರೋಮೋ",
                                           "ಪಿನ್",   "ಅಂಚೆ",     "ಗ್ರಾಹಕ", "ಉಡುಗೊರೆ", "ಉತ್ಪನ್ನ", "ಬುಕಿಂಗ್"};
constexpr std::string_view kNumberWords[] = {"ಫೋನ್", "ಮೊಬೈಲ್", "ದೂರವಾಣಿ"};
constexpr std::string_view kCodeKeywords[] = {"ಪರಿಶೀಲನೆ ಕೋಡ್",    "ಪರಿಶೀಲನಾ ಕೋಡ್", "ದೃಢೀಕರಣ ಕೋಡ್", "ಭದ್ರತಾ ಕೋಡ್",
                                              "ಲಾಗಿನ್ ಕೋಡ್",      "ಒಟಿಪಿ",         "ಓಟಿಪಿ",         "ಒನ್ ಟೈಮ್ ಪಾಸ್\u200cವರ್ಡ್",
                                              "ಒನ್ ಟೈಮ್ ಪಾಸ್ವರ್ಡ್", "ನಿಮ್ಮ ಕೋಡ್"};
constexpr std::string_view kOrderKeywords[] = {"ಆರ್ಡರ್ ಸಂಖ್ಯೆ", "ಆರ್ಡರ್ ಐಡಿ", "ಇನ್\u200cವಾಯ್ಸ್ ಸಂಖ್ಯೆ", "ಇನ್ವಾಯ್ಸ್ ಸಂಖ್ಯೆ",
                                               "ಟ್ರ್ಯಾಕಿಂಗ್ ಸಂಖ್ಯೆ"};
constexpr std::string_view kLinkPhrases[] = {"ನಿಮ್ಮ", "ಇದು ನಿಮ್ಮ"};
constexpr std::string_view kValidityMarkers[] = {"ಮಾನ್ಯ"};
constexpr std::string_view kBareTimeUnits[] = {"ನಿಮಿಷ"};
constexpr DurationUnit kDurationUnits[] = {{"ನಿಮಿಷ", 60}};
constexpr std::string_view kNoticeKeywords[] = {
    "ಸೈನ್ ಇನ್ ಮಾಡಲಾಗಿದೆ",
    "ಲಾಗಿನ್ ಮಾಡಲಾಗಿದೆ",
    "ಲಾಗ್ ಇನ್ ಮಾಡಲಾಗಿದೆ",
    "ಅಸಾಮಾನ್ಯ ಸೈನ್-ಇನ್",
    "ಅಸಾಮಾನ್ಯ ಲಾಗಿನ್",
    "ಅನುಮಾನಾಸ್ಪದ ಲಾಗಿನ್",
    "ಸಂಶಯಾಸ್ಪದ ಲಾಗಿನ್",
    "ಲಾಗಿನ್ ಪ್ರಯತ್ನವನ್ನು ನಿರ್ಬಂಧಿಸಲಾಗಿದೆ",
    "ವಿಫಲ ಲಾಗಿನ್ ಪ್ರಯತ್ನ",
    "ಹೊಸ ಸಾಧನವನ್ನು ಸೇರಿಸಲಾಗಿದೆ",
    "ಪಾಸ್‌ವರ್ಡ್ ಬದಲಾಯಿಸಲಾಗಿದೆ",
    "ಪಾಸ್ವರ್ಡ್ ಬದಲಾಯಿಸಲಾಗಿದೆ",
    "ಪಾಸ್‌ವರ್ಡ್ ಅನ್ನು ಬದಲಾಯಿಸಲಾಗಿದೆ",
    "ಪಾಸ್ವರ್ಡ್ ಅನ್ನು ಬದಲಾಯಿಸಲಾಗಿದೆ",
    "ಪಾಸ್‌ವರ್ಡ್ ಮರುಹೊಂದಿಸಲಾಗಿದೆ",
    "ಪಾಸ್ವರ್ಡ್ ಮರುಹೊಂದಿಸಲಾಗಿದೆ",
    "ಇಮೇಲ್ ವಿಳಾಸವನ್ನು ಬದಲಾಯಿಸಲಾಗಿದೆ",
    "ಇಮೇಲ್ ವಿಳಾಸ ಬದಲಾಯಿಸಲಾಗಿದೆ",
    "ಫೋನ್ ಸಂಖ್ಯೆಯನ್ನು ಸೇರಿಸಲಾಗಿದೆ",
    "ಫೋನ್ ಸಂಖ್ಯೆ ಸೇರಿಸಲಾಗಿದೆ",
    "ಫೋನ್ ಸಂಖ್ಯೆಯನ್ನು ಬದಲಾಯಿಸಲಾಗಿದೆ",
    "ಪರಿಶೀಲನೆಯನ್ನು ಆಫ್ ಮಾಡಲಾಗಿದೆ",
    "ಪರಿಶೀಲನೆಯನ್ನು ನಿಷ್ಕ್ರಿಯಗೊಳಿಸಲಾಗಿದೆ",
    "ಭದ್ರತಾ ಕೀಯನ್ನು ಸೇರಿಸಲಾಗಿದೆ",
    "ಖಾತೆಯನ್ನು ಅಮಾನತುಗೊಳಿಸಲಾಗಿದೆ",
    "ಖಾತೆ ಅಮಾನತುಗೊಳಿಸಲಾಗಿದೆ",
    "ಖಾತೆಯನ್ನು ಲಾಕ್ ಮಾಡಲಾಗಿದೆ",
    "ಖಾತೆಯನ್ನು ನಿಷ್ಕ್ರಿಯಗೊಳಿಸಲಾಗಿದೆ"};
constexpr std::string_view kRequestPhrases[] = {"ವಿನಂತಿಸಿದ್ದೀರಿ", "ವಿನಂತಿಯನ್ನು ಸ್ವೀಕರಿಸಿದ್ದೇವೆ", "ವಿನಂತಿ ಸ್ವೀಕರಿಸಿದ್ದೇವೆ", "ಮರುಹೊಂದಿಸಲು",
                                                "ಪರಿಶೀಲಿಸಲು",  "ದೃಢೀಕರಿಸಲು",           "ಮುಂದುವರಿಸಲು",      "ಪೂರ್ಣಗೊಳಿಸಲು",
                                                "ನೋಂದಾಯಿಸಲು"};

constexpr DigitWord kDigitWords[] = {{"ಸೊನ್ನೆ", '0'}, {"ಒಂದು", '1'}, {"ಎರಡು", '2'}, {"ಮೂರು", '3'}, {"ನಾಲ್ಕು", '4'},
    {"ಐದು", '5'}, {"ಆರು", '6'}, {"ಏಳು", '7'}, {"ಎಂಟು", '8'}, {"ಒಂಬತ್ತು", '9'}};

}  // namespace

constinit const LanguageWords kKannada{.tag = "kn",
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
