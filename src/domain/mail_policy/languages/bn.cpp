// Bengali.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"কোড", "কোডটি", "কোডটা"};
constexpr std::string_view kKindWords[] = {"অর্ডার", "ডিসকাউন্ট", "ছাড়",  "ছা\u09dc", "কুপন",    "প্রোমো",
                                           "পিন",   "ট্র্যাকিং",  "ডাক",  "পোস্টাল",   "গ্রাহক",  "উপহার",
                                           "পণ্য",   "বুকিং",     "ত্রুটি", "রেফারেল",  "আমন্ত্রণ", "কিউআর"};
constexpr std::string_view kCodeLinks[] = {"হল", "হলো", "হচ্ছে"};
constexpr std::string_view kCodeKeywords[] = {"যাচাইকরণ কোড",       "যাচাই কোড",
                                              "ভেরিফিকেশন কোড",     "নিশ্চিতকরণ কোড",
                                              "নিরাপত্তা কোড",       "লগইন কোড",
                                              "লগ-ইন কোড",          "ওটিপি",
                                              "ওয়ান টাইম পাসওয়ার্ড", "ও\u09dfান টাইম পাসও\u09dfার্ড",
                                              "এককালীন পাসওয়ার্ড",   "এককালীন পাসও\u09dfার্ড",
                                              "আপনার কোড"};
constexpr std::string_view kOrderKeywords[] = {"অর্ডার নম্বর",       "অর্ডার নং",   "অর্ডার আইডি",  "ইনভয়েস নম্বর",
                                               "ইনভ\u09dfেস নম্বর", "চালান নম্বর", "ট্র্যাকিং নম্বর"};
constexpr std::string_view kLinkPhrases[] = {"আপনার", "হল আপনার", "হলো আপনার"};
constexpr std::string_view kValidityMarkers[] = {"বৈধ"};
constexpr std::string_view kBareTimeUnits[] = {"মিনিট"};
constexpr DurationUnit kDurationUnits[] = {{"মিনিট", 60}};

}  // namespace

constinit const LanguageWords kBengali{.tag = "bn",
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
