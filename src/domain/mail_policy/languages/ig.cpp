// Igbo.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Lists the Igbo vocabulary and binds it into kIgbo, the record tagged "ig". The tables deal
// largely with spelling, since Igbo is often typed without the dots under its vowels and a dotted
// letter is a different code point from the plain one. Where both spellings matter they are stored
// as separate entries, and the tables do no folding of their own. The record names fewer members
// than some languages do, and the rest stay at their defaults.
constexpr std::string_view kCodeWords[] = {"koodu"};
constexpr std::string_view kKindWords[] = {"mbelata"};
// Three words, each with and without dots: phone, number and call.
constexpr std::string_view kNumberWords[] = {"ekwentị", "ekwenti", "nọmba", "nomba", "kpọọ", "kpoo"};
// "gị" is "your" and "bụ" is "is", which together join the noun to its value, as in "koodu gị bụ
// 4821".
constexpr std::string_view kCodeLinks[] = {"gị", "gi", "bụ", "bu"};
// With and without its dotted vowels.
constexpr std::string_view kCodeKeywords[] = {"koodu nkwenye", "koodu nchekwa", "koodu nbanye",     "koodu ịbanye",
                                              "koodu ibanye",  "koodu otu oge", "paswọọdụ otu oge", "paswoodu otu oge",
                                              "koodu gị bụ",   "koodu gi bu"};
constexpr std::string_view kOrderKeywords[] = {"nọmba ịtụ", "nomba itu", "nọmba nsochi", "nomba nsochi",
                                               "nọmba akwụkwọ ọnụahịa"};
// The contracted "na" is written with a straight or a curly apostrophe, so "n'akaụntụ" and
// "n’akaụntụ" look alike but differ in bytes. An editor that converts quotes would merge the two
// entries and lose one form. Password likewise has a borrowed word, "paswọọdụ", and a native one,
// "okwuntughe".
constexpr std::string_view kNoticeKeywords[] = {"nbanye ọhụrụ na",
                                                "nbanye ohuru na",
                                                "abanyela na akaụntụ gị",
                                                "abanyela n'akaụntụ gị",
                                                "abanyela n’akaụntụ gị",
                                                "abanyela na akaunti gi",
                                                "banyere site na ngwaọrụ ọhụrụ",
                                                "nbanye na-adịghị ahụkebe",
                                                "nbanye enyo enyo",
                                                "egbochiri mgbalị nbanye",
                                                "mgbalị nbanye dara ada",
                                                "agbakwunyere ngwaọrụ ọhụrụ",
                                                "agbanweela paswọọdụ gị",
                                                "agbanwela paswọọdụ gị",
                                                "agbanweela okwuntughe gị",
                                                "agbanweela okwuntughe gi",
                                                "e gbanwere okwuntughe gị",
                                                "edozighachiri okwuntughe",
                                                "agbanweela adreesị email gị",
                                                "agbanweela email gị",
                                                "agbakwunyere nọmba ekwentị",
                                                "agbanweela nọmba ekwentị",
                                                "agbanyụọla nkwenye",
                                                "agbanyụrụ nkwenye",
                                                "agbakwunyere igodo nchekwa",
                                                "akwụsịtụrụ akaụntụ gị",
                                                "akwụsịla akaụntụ gị",
                                                "akpọchiri akaụntụ gị",
                                                "egbochiri akaụntụ gị"};
// "iji" introduces a purpose, as in "iji banye", "in order to sign in". "iji gaa n'ihu" is here
// once for each apostrophe.
constexpr std::string_view kRequestPhrases[] = {
    "ị rịọrọ",       "i rioro",      "anyị natara arịrịọ", "anyi natara ariri", "iji banye",
    "iji tọgharịa",  "iji togharia", "iji kwado",          "iji nyochaa",       "iji gaa n'ihu",
    "iji gaa n’ihu", "iji mechaa",   "iji debanye aha"};

// "otu" gives '1', yet it is also part of "koodu otu oge", a one-time code, in kCodeKeywords.
// There it counts occasions and is no digit of a code.
constexpr DigitWord kDigitWords[] = {{"efu", '0'}, {"otu", '1'}, {"abụọ", '2'}, {"atọ", '3'}, {"anọ", '4'},
    {"ise", '5'}, {"isii", '6'}, {"asaa", '7'}, {"asatọ", '8'}, {"itoolu", '9'}};

}  // namespace

// Designated initialisers must keep the order in which LanguageWords declares its members, even
// when some are skipped, as happens here between order_keywords and notice_keywords.
constinit const LanguageWords kIgbo{.tag = "ig",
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
