// Zulu.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Matched as a whole word: "ikhodi" followed by a space or a colon counts, while "ikhodini"
// doesn't, because a letter follows the match.
constexpr std::string_view kCodeWords[] = {"ikhodi"};
// In Zulu the kind follows the noun, as in "ikhodi yesaphulelo". holds_code_word then passes over
// that "ikhodi", so the clause isn't taken to speak of a verification code on its account.
constexpr std::string_view kKindWords[] = {"yesaphulelo", "yokulandelela", "yeposi", "yesipho"};
constexpr std::string_view kNumberWords[] = {"ucingo", "inombolo", "shayela", "ifoni"};
constexpr std::string_view kCodeLinks[] = {"yakho", "yenu", "ngu", "ithi"};
// "iphasiwedi yesikhathi esisodwa" is the one entry without "ikhodi", so the kCodeWords check
// can't stand in for it. The last two join the code word to "yakho" and then to "ngu" or "ithi",
// all three from kCodeLinks.
constexpr std::string_view kCodeKeywords[] = {"ikhodi yokuqinisekisa",
                                              "ikhodi yakho yokuqinisekisa",
                                              "ikhodi yokuvikela",
                                              "ikhodi yokuphepha",
                                              "ikhodi yokungena",
                                              "ikhodi yesikhathi esisodwa",
                                              "iphasiwedi yesikhathi esisodwa",
                                              "ikhodi yakho ngu",
                                              "ikhodi yakho ithi"};
constexpr std::string_view kOrderKeywords[] = {"inombolo ye-oda", "inombolo yeoda", "inombolo yoda",
                                               "inombolo ye-invoyisi", "inombolo yokulandelela"};
// A phrase must occur unbroken, so forms with and without "yakho" are both listed: "iphasiwedi
// ishintshiwe" is not found inside "iphasiwedi yakho ishintshiwe". There are no event_subjects in
// this table, so ordered_events adds no Zulu events and an unlisted word order goes unnoticed.
constexpr std::string_view kNoticeKeywords[] = {"kungenwe ku-akhawunti yakho",
                                                "ungene kusuka kudivayisi entsha",
                                                "ukungena okungavamile",
                                                "ukungena okusolisayo",
                                                "umzamo wokungena uvinjelwe",
                                                "sivimbe umzamo wokungena",
                                                "umzamo wokungena ongaphumelelanga",
                                                "idivayisi entsha yengeziwe",
                                                "kwengezwe idivayisi entsha",
                                                "iphasiwedi yakho ishintshiwe",
                                                "iphasiwedi ishintshiwe",
                                                "iphasiwedi yakho isethwe kabusha",
                                                "ikheli le-imeyili lishintshiwe",
                                                "ikheli lakho le-imeyili lishintshiwe",
                                                "kwengezwe inombolo yocingo",
                                                "inombolo yocingo yengeziwe",
                                                "inombolo yocingo ishintshiwe",
                                                "ukuqinisekisa kucishiwe",
                                                "ukuqinisekisa kuvaliwe",
                                                "ukhiye wokuphepha wengeziwe",
                                                "i-akhawunti yakho imisiwe",
                                                "i-akhawunti yakho ivaliwe",
                                                "i-akhawunti yakho ikhiyiwe",
                                                "i-akhawunti yakho ivinjelwe",
                                                "i-akhawunti imisiwe"};
// "ukuze ungene" matters next to the notice keyword "ungene kusuka kudivayisi entsha". In "ukuze
// ungene kusuka kudivayisi entsha" the request phrase covers bytes 0 to 12 and the keyword bytes 6
// to 37. They overlap, so event_words drops the keyword, and the clause tells why a code is sent
// and not that someone signed in.
constexpr std::string_view kRequestPhrases[] = {
    "ucelile",           "ucele ukuthi",   "sithole isicelo", "isicelo sakho", "ukuze ungene", "ukuze usethe kabusha",
    "ukuze uqinisekise", "ukuze uqhubeke", "ukuze uqedele",   "ukuze ubhalise"};

// One word for each digit from '0' to '9', held as characters.
constexpr DigitWord kDigitWords[] = {{"iqanda", '0'}, {"kunye", '1'}, {"kubili", '2'}, {"kuthathu", '3'},
    {"kune", '4'}, {"kuhlanu", '5'}, {"isithupha", '6'}, {"isikhombisa", '7'}, {"isishiyagalombili", '8'},
    {"isishiyagalolunye", '9'}};

}  // namespace

// Members not named here keep their defaults. Those named must follow the declaration order of
// LanguageWords, or the initializer doesn't compile, and constinit requires each value to be a
// constant expression.
constinit const LanguageWords kZulu{.tag = "zu",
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
