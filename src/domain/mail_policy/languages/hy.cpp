// Armenian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Gathers the Armenian vocabulary into constant arrays and binds them, field by field, into the
// single record kArmenian. Nothing here runs: the arrays are compile-time data, and the record at
// the end is the one name meant for use outside the unnamed namespace. That namespace gives the
// arrays internal linkage, which lets the other language files reuse names such as kCodeWords
// without a clash. An array has effect only through its line in the record, so a new table needs
// both.
constexpr std::string_view kCodeWords[] = {"կոդ", "կոդը", "կոդն"};
// Words that turn "կոդ" into some other kind of code, such as a discount, postal, tracking or
// booking code. Armenian puts this word before the noun, usually in the genitive, as in "պատվերի
// կոդ". "Tracking" appears twice because the letter "և" and the pair "եւ" are different code
// points that readers see as the same spelling.
constexpr std::string_view kKindWords[] = {"զեղչի",   "զեղչ",      "պրոմո",   "կտրոնի",    "փոստային", "պատվերի",
                                           "հետևման", "հետեւման",  "առաքման", "հաճախորդի", "նվերի",    "նվեր",
                                           "ապրանքի", "ամրագրման", "սխալի",   "հրավերի",   "գործի",    "դիմումի"};
constexpr std::string_view kNumberWords[] = {"հեռախոս", "հեռախոսահամար", "հեռ", "զանգահարեք", "բջջային"};
constexpr std::string_view kCodeLinks[] = {"է"};
// The noun takes the article "ն" instead of "ը" before a vowel, hence "ձեր կոդն է" beside "ձեր
// կոդը".
constexpr std::string_view kCodeKeywords[] = {"հաստատման կոդ",       "ստուգման կոդ", "նույնականացման կոդ",
                                              "անվտանգության կոդ",   "մուտքի կոդ",   "միանգամյա կոդ",
                                              "միանգամյա գաղտնաբառ", "ձեր կոդն է",   "ձեր կոդը"};
// Each entry ends in "համար", which here means "number". The same word means "for" in
// kRequestPhrases, so it can't stand alone in either table; the word before it settles the sense.
constexpr std::string_view kOrderKeywords[] = {"պատվերի համար", "հաշիվ-ապրանքագրի համար", "ինվոյսի համար",
                                               "հետևման համար", "հետեւման համար",         "առաքման համար"};
constexpr std::string_view kLinkPhrases[] = {"ձեր"};
constexpr std::string_view kValidityMarkers[] = {"վավեր"};
// The same text as the entry in kDurationUnits, held in a separate field. Keep the spelling equal
// in both when either changes.
constexpr std::string_view kBareTimeUnits[] = {"րոպե"};
// The number is the length of one unit in seconds, so "10 րոպե" stands for 10 x 60 = 600. Armenian
// leaves the noun in the singular after a numeral, so no plural is needed for that pattern.
constexpr DurationUnit kDurationUnits[] = {{"րոպե", 60}};
// Phrases that report an account event. The auxiliary "է" moves with word order, so "ավելացվել է
// նոր սարք" and "նոր սարք է ավելացվել" are separate entries. Email is spelled three ways for the
// same reason: plain strings do not cover each other's variants.
constexpr std::string_view kNoticeKeywords[] = {"նոր մուտք ձեր հաշիվ",
                                                "նոր մուտք է կատարվել",
                                                "մուտք է գործել նոր սարքից",
                                                "մուտք է կատարվել նոր սարքից",
                                                "ձեր հաշիվ մուտք է գործվել",
                                                "մուտք է կատարվել",
                                                "անսովոր մուտք",
                                                "կասկածելի մուտք",
                                                "մուտքի կասկածելի փորձ",
                                                "մուտքի փորձն արգելափակվել է",
                                                "արգելափակեցինք մուտքի փորձ",
                                                "մուտքի անհաջող փորձ",
                                                "ավելացվել է նոր սարք",
                                                "նոր սարք է ավելացվել",
                                                "գաղտնաբառը փոխվել է",
                                                "ձեր գաղտնաբառը փոխվել է",
                                                "գաղտնաբառը վերակայվել է",
                                                "գաղտնաբառը փոխված է",
                                                "էլ. փոստի հասցեն փոխվել է",
                                                "էլփոստի հասցեն փոխվել է",
                                                "էլեկտրոնային փոստի հասցեն փոխվել է",
                                                "ավելացվել է հեռախոսահամար",
                                                "հեռախոսահամարն ավելացվել է",
                                                "հեռախոսահամարը փոխվել է",
                                                "ստուգումն անջատվել է",
                                                "նույնականացումն անջատվել է",
                                                "ավելացվել է անվտանգության բանալի",
                                                "ձեր հաշիվը կասեցվել է",
                                                "հաշիվը կասեցվել է",
                                                "հաշիվն արգելափակվել է",
                                                "ձեր հաշիվն արգելափակվել է",
                                                "հաշիվն ապաակտիվացվել է"};
// The first entries say that the reader asked for something or that a request came in; those
// ending in "համար" give a purpose, such as "մուտք գործելու համար", "in order to sign in".
constexpr std::string_view kRequestPhrases[] = {"դուք խնդրել եք",     "խնդրել եք",          "պահանջել եք",
                                                "ստացել ենք հարցում", "հարցում ենք ստացել", "մուտք գործելու համար",
                                                "վերակայելու համար",  "հաստատելու համար",   "ստուգելու համար",
                                                "շարունակելու համար", "ավարտելու համար",    "գրանցվելու համար"};

// One word for each digit, stored as a character rather than a number, so "զրո մեկ" spells "01"
// and the leading zero survives.
constexpr DigitWord kDigitWords[] = {{"զրո", '0'}, {"մեկ", '1'}, {"երկու", '2'}, {"երեք", '3'}, {"չորս", '4'},
    {"հինգ", '5'}, {"վեց", '6'}, {"յոթ", '7'}, {"ութ", '8'}, {"ինը", '9'}};

}  // namespace

// constinit makes the build fail if the record can't be initialised at compile time, so code
// running during another file's static initialisation already finds it filled. Designators must
// follow the member order of LanguageWords. Members not named here keep the defaults of that
// struct.
constinit const LanguageWords kArmenian{.tag = "hy",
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
