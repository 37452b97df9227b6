// Tigrinya.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ኮድ"};
constexpr std::string_view kKindWords[] = {"ቅናሽ"};
constexpr std::string_view kNumberWords[] = {"ስልኪ", "ደውሉ"};
constexpr std::string_view kCodeKeywords[] = {"ምርግጋጽ ኮድ", "መረጋገጺ ኮድ", "ኮድ ምርግጋጽ",   "ድሕንነት ኮድ",
                                              "ምእታው ኮድ",  "ሓደ ግዜ ኮድ", "ሓደ ግዜ ፓስዎርድ"};
constexpr std::string_view kOrderKeywords[] = {"ቁጽሪ ትእዛዝ", "ትእዛዝ ቁጽሪ", "ቁጽሪ ፋክቱር", "ቁጽሪ ቅብሊት", "ቁጽሪ ምክትታል"};
constexpr std::string_view kValidityMarkers[] = {"ይሰርሕ"};
constexpr std::string_view kBareTimeUnits[] = {"ደቓይቕ"};
constexpr DurationUnit kDurationUnits[] = {{"ደቓይቕ", 60}, {"ደቒቕ", 60}};
constexpr std::string_view kNoticeKeywords[] = {
    "ካብ ሓድሽ መሳርሒ ኣቲኹም",  "ናብ ሕሳብኩም ኣትዩ",   "ዘይልሙድ ምእታው",   "ጥርጣረ ዘለዎ ምእታው", "ፈተነ ምእታው ተኣጊዱ", "ዘይተዓወተ ፈተነ ምእታው",
    "ሓድሽ መሳርሒ ተወሲኹ",     "ቃለ-ምስጢርኩም ተቐዪሩ", "ቃል ምስጢር ተቐይሩ", "ቃለ ምስጢር ተቐይሩ",  "ቃለ-ምስጢር ተቐይሩ",  "ኢመይል ኣድራሻኹም ተቐይሩ",
    "ናይ ኢመይል ኣድራሻ ተቐይሩ", "ቁጽሪ ተሌፎን ተወሲኹ",  "ቁጽሪ ስልኪ ተወሲኹ", "ቁጽሪ ተሌፎን ተቐይሩ", "ምርግጋጽ ጠፊኡ",     "ምርግጋጽ ተዓጽዩ",
    "መፍትሕ ድሕንነት ተወሲኹ",   "ሕሳብኩም ተኣጊዱ",     "ሕሳብኩም ተዓጽዩ",   "ሕሳብኩም ተቖሪጹ"};
constexpr std::string_view kRequestPhrases[] = {"ሓቲትኩም", "ሓቲትካ", "ሕቶ ተቐቢልና", "ንምርግጋጽ", "ንምቕጻል", "ንምዝዛም"};

constexpr DigitWord kDigitWords[] = {{"ዜሮ", '0'}, {"ሓደ", '1'}, {"ክልተ", '2'}, {"ሰለስተ", '3'}, {"ኣርባዕተ", '4'},
    {"ሓሙሽተ", '5'}, {"ሽዱሽተ", '6'}, {"ሸውዓተ", '7'}, {"ሸሞንተ", '8'}, {"ትሽዓተ", '9'}};

}  // namespace

constinit const LanguageWords kTigrinya{.tag = "ti",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .bare_time_units = kBareTimeUnits,
                                        .duration_units = kDurationUnits,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
