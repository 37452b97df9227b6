// Khmer.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"កូដ"};
constexpr std::string_view kKindWords[] = {"បញ្ចុះតម្លៃ", "ប្រូម៉ូ", "គូប៉ុង",   "ប្រៃសណីយ៍", "បញ្ជាទិញ",
                                           "អតិថិជន",    "កាដូ", "ផលិតផល", "តាមដាន"};
constexpr std::string_view kCodeLinks[] = {"គឺ", "របស់អ្នក"};
constexpr std::string_view kCodeKeywords[] = {
    "កូដផ្ទៀងផ្ទាត់",       "លេខកូដបញ្ជាក់",    "កូដសុវត្ថិភាព",     "លេខកូដចូល", "លេខសម្ងាត់ប្រើតែម្ដង",
    "លេខសម្ងាត់ប្រើតែម្តង", "លេខកូដប្រើតែម្ដង", "លេខកូដប្រើតែម្តង", "កូដ otp",  "កូដotp"};
constexpr std::string_view kOrderKeywords[] = {"លេខបញ្ជាទិញ", "លេខការបញ្ជាទិញ", "លេខវិក្កយបត្រ", "លេខវិក័យប័ត្រ", "លេខតាមដាន"};
constexpr std::string_view kLinkPhrases[] = {"គឺ", "គឺជា", "គឺជាលេខ"};
constexpr std::string_view kValidityMarkers[] = {"សុពលភាព"};
constexpr std::string_view kBareTimeUnits[] = {"នាទី"};
constexpr DurationUnit kDurationUnits[] = {{"នាទី", 60}, {"វិនាទី", 1}};

}  // namespace

constinit const LanguageWords kKhmer{.tag = "km",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
