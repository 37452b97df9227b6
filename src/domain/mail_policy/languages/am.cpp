// Amharic.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Endings are listed in full because Ethiopic writes syllables: the definite "ኮዱ" changes the last
// character of "ኮድ" instead of adding one, so the bare word is not even its beginning.
constexpr std::string_view kCodeWords[] = {"ኮድ", "ኮዱ", "ኮዱን", "ኮድዎ", "ኮድዎን"};
// Some words stand both bare and with the joined "የ" ("of"), as in "ቅናሽ" and "የቅናሽ". The word for
// an order has two spellings, with "ዕ" and with "እ", and needs both.
constexpr std::string_view kKindWords[] = {"የቅናሽ", "ቅናሽ",   "የትዕዛዝ", "የትእዛዝ", "የስጦታ",
                                           "የፖስታ", "የደንበኛ", "ኩፖን",   "የኩፖን",  "ፕሮሞ"};
constexpr std::string_view kNumberWords[] = {"ስልክ", "ይደውሉ", "ፋክስ"};
// "ማረጋገጫ ኮድ" is listed without the leading "የ", so its text is also found inside "የማረጋገጫ ኮድ". The
// one-time password entry holds no "ኮድ" and can be found only through this list.
constexpr std::string_view kCodeKeywords[] = {"ማረጋገጫ ኮድ",   "የደህንነት ኮድ",       "የመግቢያ ኮድ",
                                              "የአንድ ጊዜ ኮድ", "የአንድ ጊዜ የይለፍ ቃል", "የእርስዎ ኮድ"};
// The order number repeats the two spellings used in kKindWords; change them together.
constexpr std::string_view kOrderKeywords[] = {"የትዕዛዝ ቁጥር", "የትእዛዝ ቁጥር", "የክፍያ መጠየቂያ ቁጥር", "የደረሰኝ ቁጥር", "የመከታተያ ቁጥር"};
// Serves the order code, link, label: in "482913 የእርስዎ ማረጋገጫ ኮድ" it fills the gap between the
// number and the keyword after it.
constexpr std::string_view kLinkPhrases[] = {"የእርስዎ"};
constexpr std::string_view kValidityMarkers[] = {"ያገለግላል", "የሚያገለግል"};
// Also found inside the plural "ደቂቃዎች", which begins with it. Without a number it marks a validity
// that is stated but cannot be read.
constexpr std::string_view kBareTimeUnits[] = {"ደቂቃ"};
// "10 ደቂቃ" comes to 10 * 60 = 600 seconds. The limit on short units followed by a letter concerns
// ASCII units, so it does not touch this one.
constexpr DurationUnit kDurationUnits[] = {{"ደቂቃ", 60}};
// "የይለፍ ቃል ተቀይሯል" does not cover "የይለፍ ቃልዎ ተቀይሯል": the ending "ዎ" ("your") comes before the space
// and breaks the match, so both are needed. Device and e-mail are likewise spelled two ways
// ("መሣሪያ" and "መሳሪያ", "ኢሜይል" and "ኢሜል").
constexpr std::string_view kNoticeKeywords[] = {
    "ከአዲስ መሣሪያ ገብቷል",     "ከአዲስ መሳሪያ ገብቷል",    "ወደ መለያዎ ገብቷል",    "ወደ መለያዎ ተገብቷል",    "ያልተለመደ መግቢያ",
    "አጠራጣሪ መግቢያ",         "የመግባት ሙከራ ታግዷል",    "የመግቢያ ሙከራ ታግዷል",  "ያልተሳካ የመግቢያ ሙከራ",  "አዲስ መሣሪያ ታክሏል",
    "አዲስ መሳሪያ ታክሏል",      "የይለፍ ቃልዎ ተቀይሯል",    "የይለፍ ቃል ተቀይሯል",   "የይለፍ ቃልዎ ተለውጧል",   "የይለፍ ቃልዎ ዳግም ተጀምሯል",
    "የይለፍ ቃል ዳግም ተቀናብሯል", "የኢሜይል አድራሻዎ ተቀይሯል", "የኢሜል አድራሻ ተቀይሯል", "የኢሜይል አድራሻ ተቀይሯል", "የስልክ ቁጥር ታክሏል",
    "የስልክ ቁጥርዎ ተቀይሯል",    "የስልክ ቁጥር ተቀይሯል",    "ደረጃ ማረጋገጫ ጠፍቷል",  "ማረጋገጫ ተሰናክሏል",     "የደህንነት ቁልፍ ታክሏል",
    "መለያዎ ታግዷል",          "መለያዎ ተቆልፏል",        "መለያዎ ተሰናክሏል",     "መለያዎ ተዘግቷል"};
// The entries that begin with "ለ", or have it on their second word, tell a purpose. "ለማረጋገጥ" ("to
// verify") ends in another syllable than the noun "ማረጋገጫ" in kCodeKeywords, so naming the
// verification code does not by itself match it.
constexpr std::string_view kRequestPhrases[] = {"ጠይቀዋል",      "ጠይቀሃል", "ጥያቄ ደርሶናል", "ጥያቄዎ",  "ለማረጋገጥ",
                                                "ዳግም ለማስጀመር", "ለመቀጠል", "ለማጠናቀቅ",    "ለመመዝገብ"};

// Three has two accepted spellings, both mapped to '3', so there are eleven rows for ten digits.
constexpr DigitWord kDigitWords[] = {{"ዜሮ", '0'}, {"አንድ", '1'}, {"ሁለት", '2'}, {"ሶስት", '3'}, {"ሦስት", '3'},
    {"አራት", '4'}, {"አምስት", '5'}, {"ስድስት", '6'}, {"ሰባት", '7'}, {"ስምንት", '8'}, {"ዘጠኝ", '9'}};

}  // namespace

// An array above takes effect only once it is named here. The list names repeat from one language
// file to the next without clashing because each set sits in an unnamed namespace.
constinit const LanguageWords kAmharic{.tag = "am",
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
