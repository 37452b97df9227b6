// Assamese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// The straight and the curly apostrophe are different characters, so neither entry matches the
// other's text. A new phrase with this word needs every spelling.
constexpr std::string_view kCodeWords[] = {"ক'ড", "ক’ড", "কোড"};
// Written with the Assamese "ৰ", a different character from the Bengali "র" although the words
// look close. Retyping an entry on a Bengali keyboard would stop it from matching.
constexpr std::string_view kKindWords[] = {"অৰ্ডাৰ", "ৰেহাই", "কুপন", "ডাক"};
// Each turns the number right after it into a phone number and says nothing about a code word
// nearby.
constexpr std::string_view kNumberWords[] = {"ফোন", "মোবাইল", "টেলিফোন", "কল"};
// "ক'ড" with either apostrophe, and "কোড" as Bengali writes it.
constexpr std::string_view kCodeKeywords[] = {
    "সত্যাপন ক'ড", "সত্যাপন ক’ড", "সত্যাপন কোড", "নিশ্চিতকৰণ ক'ড", "নিশ্চিতকৰণ ক’ড", "নিশ্চিতকৰণ কোড",
    "সুৰক্ষা ক'ড",  "সুৰক্ষা ক’ড",  "সুৰক্ষা কোড",  "লগইন ক'ড",      "লগইন ক’ড",      "অ'টিপি",
    "অ’টিপি",     "অ'টি'পি",    "অ’টি’পি",    "আপোনাৰ ক'ড",    "আপোনাৰ ক’ড",    "আপোনাৰ কোড"};
// The abbreviation "নং" stands beside the full "নম্বৰ", which does not contain it.
constexpr std::string_view kOrderKeywords[] = {"অৰ্ডাৰ নম্বৰ", "অৰ্ডাৰ নং", "চালান নম্বৰ", "ট্ৰেকিং নম্বৰ"};
constexpr std::string_view kNoticeKeywords[] = {"ছাইন ইন কৰা হৈছে",
                                                "লগ ইন কৰা হৈছে",
                                                "লগইন কৰা হৈছে",
                                                "অস্বাভাৱিক লগ ইন",
                                                "সন্দেহজনক লগ ইন",
                                                "সন্দেহজনক লগইন",
                                                "লগ ইনৰ প্ৰচেষ্টা অৱৰোধ কৰা হৈছে",
                                                "বিফল লগ ইন প্ৰচেষ্টা",
                                                "নতুন ডিভাইচ যোগ কৰা হৈছে",
                                                "পাছৱৰ্ড সলনি কৰা হৈছে",
                                                "পাছৱৰ্ড পৰিৱৰ্তন কৰা হৈছে",
                                                "পাছৱৰ্ড ৰিছেট কৰা হৈছে",
                                                "ইমেইল ঠিকনা সলনি কৰা হৈছে",
                                                "ফোন নম্বৰ যোগ কৰা হৈছে",
                                                "ফোন নম্বৰ সলনি কৰা হৈছে",
                                                "সত্যাপন বন্ধ কৰা হৈছে",
                                                "সুৰক্ষা চাবি যোগ কৰা হৈছে",
                                                "একাউণ্ট নিলম্বিত কৰা হৈছে",
                                                "একাউণ্ট লক কৰা হৈছে",
                                                "একাউণ্ট নিষ্ক্ৰিয় কৰা হৈছে",
                                                "একাউণ্ট নিষ্ক্ৰি\u09df কৰা হৈছে",
                                                "একাউণ্ট বন্ধ কৰা হৈছে"};
// "কৰিবলৈ" ("in order to do") is never an entry alone: it would match any purpose, and a clause
// holding a request phrase reports no event. The verb before it ties each phrase to resetting,
// verifying, confirming, completing or registering.
constexpr std::string_view kRequestPhrases[] = {"অনুৰোধ কৰিছে",     "অনুৰোধ কৰিছিল", "অনুৰোধ পাইছোঁ",
                                                "অনুৰোধ লাভ কৰিছোঁ", "ৰিছেট কৰিবলৈ", "সত্যাপন কৰিবলৈ",
                                                "নিশ্চিত কৰিবলৈ",   "সম্পূৰ্ণ কৰিবলৈ", "পঞ্জীয়ন কৰিবলৈ"};

// The two rows for '6' look alike on screen. The word ends in a nukta letter, which can be one
// character or a pair, so compare the bytes before taking a row for a repeat. "ন" (nine) is a
// single letter that also begins ordinary words such as "নতুন", so it makes sense only as a whole
// word.
constexpr DigitWord kDigitWords[] = {{"শূন্য", '0'}, {"এক", '1'}, {"দুই", '2'}, {"তিনি", '3'}, {"চাৰি", '4'},
    {"পাঁচ", '5'}, {"ছয়", '6'}, {"ছয়", '6'}, {"সাত", '7'}, {"আঠ", '8'}, {"ন", '9'}};

}  // namespace

// The apostrophe and nukta variants are separate entries in the arrays, so they reach the joined
// lists as separate words; nothing here merges them.
constinit const LanguageWords kAssamese{.tag = "as",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
