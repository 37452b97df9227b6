// Bengali.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"কোড", "কোডটি", "কোডটা"};
constexpr std::string_view kKindWords[] = {"অর্ডার", "ডিসকাউন্ট", "ছাড়",  "ছা\u09dc", "কুপন",    "প্রোমো",
                                           "পিন",   "ট্র্যাকিং",  "ডাক",  "পোস্টাল",   "গ্রাহক",  "উপহার",
                                           "পণ্য",   "বুকিং",     "ত্রুটি", "রেফারেল",  "আমন্ত্রণ", "কিউআর"};
constexpr std::string_view kNumberWords[] = {"ফোন", "মোবাইল", "টেলিফোন", "কল", "হেল্পলাইন"};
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
constexpr std::string_view kNoticeKeywords[] = {"সাইন ইন করা হয়েছে",
                                                "সাইন ইন করা হ\u09dfেছে",
                                                "লগ ইন করা হয়েছে",
                                                "লগ ইন করা হ\u09dfেছে",
                                                "লগইন করা হয়েছে",
                                                "লগইন করা হ\u09dfেছে",
                                                "অস্বাভাবিক সাইন-ইন",
                                                "অস্বাভাবিক লগইন",
                                                "সন্দেহজনক লগইন",
                                                "সন্দেহজনক সাইন-ইন",
                                                "লগইনের চেষ্টা ব্লক করা হয়েছে",
                                                "লগইনের চেষ্টা ব্লক করা হ\u09dfেছে",
                                                "সাইন-ইনের চেষ্টা ব্লক করা হয়েছে",
                                                "সাইন-ইনের চেষ্টা ব্লক করা হ\u09dfেছে",
                                                "ব্যর্থ লগইন প্রচেষ্টা",
                                                "ব্যর্থ সাইন-ইন",
                                                "নতুন ডিভাইস যোগ করা হয়েছে",
                                                "নতুন ডিভাইস যোগ করা হ\u09dfেছে",
                                                "পাসওয়ার্ড পরিবর্তন করা হয়েছে",
                                                "পাসও\u09dfার্ড পরিবর্তন করা হ\u09dfেছে",
                                                "পাসওয়ার্ড পরিবর্তিত হয়েছে",
                                                "পাসও\u09dfার্ড পরিবর্তিত হ\u09dfেছে",
                                                "পাসওয়ার্ড রিসেট করা হয়েছে",
                                                "পাসও\u09dfার্ড রিসেট করা হ\u09dfেছে",
                                                "ইমেল ঠিকানা পরিবর্তন করা হয়েছে",
                                                "ইমেল ঠিকানা পরিবর্তন করা হ\u09dfেছে",
                                                "ইমেইল ঠিকানা পরিবর্তন করা হয়েছে",
                                                "ইমেইল ঠিকানা পরিবর্তন করা হ\u09dfেছে",
                                                "ফোন নম্বর যোগ করা হয়েছে",
                                                "ফোন নম্বর যোগ করা হ\u09dfেছে",
                                                "ফোন নম্বর পরিবর্তন করা হয়েছে",
                                                "ফোন নম্বর পরিবর্তন করা হ\u09dfেছে",
                                                "মোবাইল নম্বর পরিবর্তন করা হয়েছে",
                                                "মোবাইল নম্বর পরিবর্তন করা হ\u09dfেছে",
                                                "যাচাইকরণ বন্ধ করা হয়েছে",
                                                "যাচাইকরণ বন্ধ করা হ\u09dfেছে",
                                                "নিরাপত্তা কী যোগ করা হয়েছে",
                                                "নিরাপত্তা কী যোগ করা হ\u09dfেছে",
                                                "অ্যাকাউন্ট স্থগিত করা হয়েছে",
                                                "অ্যাকাউন্ট স্থগিত করা হ\u09dfেছে",
                                                "অ্যাকাউন্ট লক করা হয়েছে",
                                                "অ্যাকাউন্ট লক করা হ\u09dfেছে",
                                                "অ্যাকাউন্ট নিষ্ক্রিয় করা হয়েছে",
                                                "অ্যাকাউন্ট নিষ্ক্রি\u09df করা হ\u09dfেছে",
                                                "অ্যাকাউন্ট ব্লক করা হয়েছে",
                                                "অ্যাকাউন্ট ব্লক করা হ\u09dfেছে"};
constexpr std::string_view kRequestPhrases[] = {
    "অনুরোধ করেছেন", "অনুরোধ জানিয়েছেন", "অনুরোধ পেয়েছি", "সাইন ইন করতে", "লগইন করতে",   "লগ ইন করতে",  "রিসেট করতে",
    "যাচাই করতে",   "নিশ্চিত করতে",     "চালিয়ে যেতে",  "সম্পূর্ণ করতে",   "নিবন্ধন করতে", "সাইন আপ করতে"};

constexpr DigitWord kDigitWords[] = {{"শূন্য", '0'}, {"এক", '1'}, {"দুই", '2'}, {"তিন", '3'}, {"চার", '4'},
    {"পাঁচ", '5'}, {"ছয়", '6'}, {"ছয়", '6'}, {"সাত", '7'}, {"আট", '8'}, {"নয়", '9'}, {"নয়", '9'}};

}  // namespace

constinit const LanguageWords kBengali{.tag = "bn",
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
