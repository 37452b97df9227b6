// Khmer.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"កូដ"};
constexpr std::string_view kKindWords[] = {"បញ្ចុះតម្លៃ", "ប្រូម៉ូ", "គូប៉ុង",   "ប្រៃសណីយ៍", "បញ្ជាទិញ",
                                           "អតិថិជន",    "កាដូ", "ផលិតផល", "តាមដាន"};
constexpr std::string_view kNumberWords[] = {"ទូរស័ព្ទ", "លេខទូរស័ព្ទ", "ទូរសព្ទ"};
constexpr std::string_view kCodeLinks[] = {"គឺ", "របស់អ្នក"};
constexpr std::string_view kCodeKeywords[] = {
    "កូដផ្ទៀងផ្ទាត់",       "លេខកូដបញ្ជាក់",    "កូដសុវត្ថិភាព",     "លេខកូដចូល", "លេខសម្ងាត់ប្រើតែម្ដង",
    "លេខសម្ងាត់ប្រើតែម្តង", "លេខកូដប្រើតែម្ដង", "លេខកូដប្រើតែម្តង", "កូដ otp",  "កូដotp"};
constexpr std::string_view kOrderKeywords[] = {"លេខបញ្ជាទិញ", "លេខការបញ្ជាទិញ", "លេខវិក្កយបត្រ", "លេខវិក័យប័ត្រ", "លេខតាមដាន"};
constexpr std::string_view kLinkPhrases[] = {"គឺ", "គឺជា", "គឺជាលេខ"};
constexpr std::string_view kValidityMarkers[] = {"សុពលភាព"};
constexpr std::string_view kBareTimeUnits[] = {"នាទី"};
constexpr DurationUnit kDurationUnits[] = {{"នាទី", 60}, {"វិនាទី", 1}};
constexpr std::string_view kNoticeKeywords[] = {"បានចូលគណនីរបស់អ្នក",
                                                "បានចូលពីឧបករណ៍ថ្មី",
                                                "ការចូលមិនធម្មតា",
                                                "ការចូលគួរឱ្យសង្ស័យ",
                                                "ការព្យាយាមចូលត្រូវបានរារាំង",
                                                "ការព្យាយាមចូលបរាជ័យ",
                                                "ឧបករណ៍ថ្មីត្រូវបានបន្ថែម",
                                                "ពាក្យសម្ងាត់ត្រូវបានផ្លាស់ប្តូរ",
                                                "ពាក្យសម្ងាត់ត្រូវបានផ្លាស់ប្ដូរ",
                                                "ពាក្យសម្ងាត់ត្រូវបានប្ដូរ",
                                                "ពាក្យសម្ងាត់ត្រូវបានប្តូរ",
                                                "ពាក្យសម្ងាត់ត្រូវបានកំណត់ឡើងវិញ",
                                                "អ៊ីមែលត្រូវបានផ្លាស់ប្តូរ",
                                                "អ៊ីមែលត្រូវបានផ្លាស់ប្ដូរ",
                                                "លេខទូរស័ព្ទត្រូវបានបន្ថែម",
                                                "លេខទូរស័ព្ទត្រូវបានផ្លាស់ប្តូរ",
                                                "លេខទូរស័ព្ទត្រូវបានផ្លាស់ប្ដូរ",
                                                "ការផ្ទៀងផ្ទាត់ពីរជំហានត្រូវបានបិទ",
                                                "ការផ្ទៀងផ្ទាត់ត្រូវបានបិទ",
                                                "កូនសោសុវត្ថិភាពត្រូវបានបន្ថែម",
                                                "គណនីរបស់អ្នកត្រូវបានផ្អាក",
                                                "គណនីត្រូវបានផ្អាក",
                                                "គណនីរបស់អ្នកត្រូវបានចាក់សោ",
                                                "គណនីរបស់អ្នកត្រូវបានបិទ",
                                                "គណនីត្រូវបានបិទ",
                                                "ពាក្យសម្ងាត់របស់អ្នកត្រូវបានផ្លាស់ប្តូរ",
                                                "ពាក្យសម្ងាត់របស់អ្នកត្រូវបានផ្លាស់ប្ដូរ",
                                                "ពាក្យសម្ងាត់របស់អ្នកត្រូវបានប្តូរ",
                                                "ពាក្យសម្ងាត់របស់អ្នកត្រូវបានប្ដូរ",
                                                "អ៊ីមែលរបស់អ្នកត្រូវបានផ្លាស់ប្តូរ"};
constexpr std::string_view kRequestPhrases[] = {"អ្នកបានស្នើសុំ",   "បានស្នើសុំ",   "យើងបានទទួលសំណើ", "ដើម្បីចូល",   "ដើម្បីកំណត់ឡើងវិញ",
                                                "ដើម្បីផ្ទៀងផ្ទាត់", "ដើម្បីបញ្ជាក់", "ដើម្បីបន្ត",      "ដើម្បីបញ្ចប់", "ដើម្បីចុះឈ្មោះ"};

constexpr DigitWord kDigitWords[] = {{"សូន្យ", '0'}, {"មួយ", '1'}, {"ពីរ", '2'}, {"បី", '3'}, {"បួន", '4'},
    {"ប្រាំ", '5'}, {"ប្រាំមួយ", '6'}, {"ប្រាំពីរ", '7'}, {"ប្រាំបី", '8'}, {"ប្រាំបួន", '9'}};

}  // namespace

constinit const LanguageWords kKhmer{.tag = "km",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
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
