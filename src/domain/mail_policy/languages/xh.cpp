// Xhosa.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Supplies the Xhosa vocabulary as constant tables, gathered into kXhosa at the end. Xhosa marks
// possession and purpose with prefixes on the following word, so the tables store fully prefixed
// words. Borrowed nouns vary in spelling and hyphenation, and those variants are separate entries.
constexpr std::string_view kCodeWords[] = {"ikhowudi"};
// These follow the noun and already carry its agreement prefix: "ikhowudi yesaphulelo" is "code of
// discount".
constexpr std::string_view kKindWords[] = {"yesaphulelo", "yokulandelela"};
constexpr std::string_view kNumberWords[] = {"ifowuni", "inombolo", "tsalela", "umnxeba"};
// In "ikhowudi yakho ngu 123456" both words between the noun and the number, "yakho" (your) and
// "ngu" (is), are links.
constexpr std::string_view kCodeLinks[] = {"yakho", "yenu", "ngu", "ithi"};
// "yakho" comes directly after the noun, inside the phrase, so "ikhowudi yakho yokuqinisekisa"
// does not contain "ikhowudi yokuqinisekisa" and needs its own entry.
constexpr std::string_view kCodeKeywords[] = {
    "ikhowudi yokuqinisekisa", "ikhowudi yakho yokuqinisekisa", "ikhowudi yokungena",       "ikhowudi yokhuseleko",
    "ikhowudi yexesha elinye", "iphasiwedi yexesha elinye",     "iphaswedi yexesha elinye", "ikhowudi yakho ngu",
    "ikhowudi yakho ithi"};
constexpr std::string_view kOrderKeywords[] = {"inombolo yeodolo", "inombolo ye-odolo"};
// Both orders occur, "kongezwe isixhobo esitsha" and "isixhobo esitsha songeziwe" (new device
// added). The "i-akhawunti" phrases need the hyphen to be kept in the text being searched.
constexpr std::string_view kNoticeKeywords[] = {"ungene kwisixhobo esitsha",         "kungenwe kwi-akhawunti yakho",
                                                "ukungena okungaqhelekanga",         "ukungena okukrokrisayo",
                                                "umzamo wokungena uvaliwe",          "umzamo wokungena othintelweyo",
                                                "umzamo wokungena ongaphumelelanga", "isixhobo esitsha songeziwe",
                                                "kongezwe isixhobo esitsha",         "iphasiwedi yakho itshintshiwe",
                                                "igama lokugqitha litshintshiwe",    "iphaswedi itshintshiwe",
                                                "iphasiwedi isetwe ngokutsha",       "idilesi ye-imeyile itshintshiwe",
                                                "i-imeyile yakho itshintshiwe",      "kongezwe inombolo yefowuni",
                                                "inombolo yefowuni yongeziwe",       "inombolo yefowuni itshintshiwe",
                                                "ukuqinisekisa kucinyiwe",           "isitshixo sokhuseleko songeziwe",
                                                "i-akhawunti yakho inqunyanyisiwe",  "i-akhawunti yakho itshixiwe",
                                                "i-akhawunti yakho ivaliwe",         "i-akhawunti yakho ivalelwe"};
// "ukuze" means "so that": "ukuze ungene" is "so that you can sign in".
constexpr std::string_view kRequestPhrases[] = {
    "ucelile",           "ucele ukuba",          "sifumene isicelo", "isicelo sakho",    "ukuze ungene",
    "ukuze uqinisekise", "ukuze useta kwakhona", "ukuze uqhubeke",   "ukuze ugqibezele", "ukuze ubhalise"};

// Compare whole words only: "nye" (1) is the end of "elinye" in the one-time-code phrases, and
// "ne" (4) is the end of "ungene" in kNoticeKeywords.
constexpr DigitWord kDigitWords[] = {{"iqanda", '0'}, {"nye", '1'}, {"mbini", '2'}, {"ntathu", '3'}, {"ne", '4'},
    {"ntlanu", '5'}, {"ntandathu", '6'}, {"sixhenxe", '7'}, {"sibhozo", '8'}, {"lithoba", '9'}};

}  // namespace

// No validity markers or time units are set here, so those fields keep their defaults and this
// table gives no wording from which a code's lifetime could be read.
constinit const LanguageWords kXhosa{.tag = "xh",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
