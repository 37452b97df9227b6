// Yoruba.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// holds_code_word compares the folded clause byte by byte, so the plain spelling and the one with
// tone marks are separate entries. Neither stands in a script written joined, so a match counts
// only with no letter or digit right before or after it, a plural "s" aside.
constexpr std::string_view kCodeWords[] = {"koodu", "kóòdù"};
constexpr std::string_view kNumberWords[] = {"fóònù", "foonu", "nọ́mbà", "nọmba", "nomba"};
constexpr std::string_view kCodeLinks[] = {"rẹ", "ni"};
// Each keyword starts with one of the two kCodeWords, and the last two go on with both kCodeLinks
// in turn. A clause in which code_keyword finds one cannot make says_more true, and
// event_beside_code blanks the keywords before it judges what is left.
constexpr std::string_view kCodeKeywords[] = {"koodu ijẹrisi", "koodu ijerisi", "koodu ìjẹ́rìísí", "kóòdù ìjẹ́rìísí",
                                              "koodu imudaju", "kóòdù ìmúdájú", "koodu aabo",     "kóòdù ààbò",
                                              "koodu iwọle",   "kóòdù ìwọlé",   "koodu rẹ ni",    "kóòdù rẹ ni"};
constexpr std::string_view kOrderKeywords[] = {"nọmba aṣẹ", "nọ́mbà àṣẹ", "nọmba ibere", "nọmba iwe-owo", "nọmba ipasẹ"};
// These phrases have to occur unbroken in the folded clause. This table gives no event_subjects,
// and ordered_events passes over a language without them, so Yoruba events are told by this list
// alone, and a new wording needs its own entry.
constexpr std::string_view kNoticeKeywords[] = {"ẹnikan wọlé sí àkọọ́lẹ̀ rẹ",
                                                "a ti wọlé sí àkọọ́lẹ̀ rẹ",
                                                "enikan wole si akoole re",
                                                "a ti wole si akoole re",
                                                "wíwọlé tí ó fura",
                                                "ìgbìyànjú wíwọlé ti dínà",
                                                "a dínà ìgbìyànjú",
                                                "ìgbìyànjú wíwọlé tí kò ṣàṣeyọrí",
                                                "a ti ṣàfikún ẹ̀rọ tuntun",
                                                "a ti safikun ero tuntun",
                                                "a ti yí ọ̀rọ̀ aṣínà rẹ padà",
                                                "ọ̀rọ̀ aṣínà rẹ ti yípadà",
                                                "oro asina re ti yipada",
                                                "a ti yi oro asina re pada",
                                                "a ti tún ọ̀rọ̀ aṣínà rẹ ṣe",
                                                "a ti yí àdírẹ́sì ímeèlì rẹ padà",
                                                "àdírẹ́sì ímeèlì rẹ ti yípadà",
                                                "adiresi imeeli re ti yipada",
                                                "a ti ṣàfikún nọ́mbà fóònù",
                                                "a ti safikun nomba foonu",
                                                "a ti yí nọ́mbà fóònù rẹ padà",
                                                "a ti pa ìjẹ́rìísí",
                                                "a ti pa ijerisi",
                                                "a ti ṣàfikún kọ́kọ́rọ́ ààbò",
                                                "a ti dá àkọọ́lẹ̀ rẹ dúró",
                                                "a ti da akoole re duro",
                                                "a ti tì àkọọ́lẹ̀ rẹ pa",
                                                "a ti ti akoole re pa"};
// event_words drops a notice phrase that shares even one byte with a request phrase. With "lati
// tun" at bytes 0 to 8, an event starting at byte 7 is dropped and one starting at byte 9 stays.
constexpr std::string_view kRequestPhrases[] = {"o beere",         "o bèèrè",       "ẹ bèèrè",      "a gba ìbéèrè",
                                                "a ti gba ìbéèrè", "a gba ibeere",  "kí o lè wọlé", "ki o le wole",
                                                "láti tún",        "lati tun",      "láti jẹ́rìísí", "lati jerisi",
                                                "láti tẹ̀síwájú",   "lati tesiwaju", "láti parí",    "lati pari"};

// The second member is the digit as a character, '7' and not 7. One has two spellings, so the list
// holds eleven entries for ten digits, and its index is not the digit: "meji" is at index 3.
constexpr DigitWord kDigitWords[] = {{"odo", '0'}, {"ọkan", '1'}, {"ookan", '1'}, {"meji", '2'}, {"mẹta", '3'},
    {"mẹrin", '4'}, {"marun", '5'}, {"mẹfa", '6'}, {"meje", '7'}, {"mẹjọ", '8'}, {"mẹsan", '9'}};

}  // namespace

// Designated initializers must follow the order in which LanguageWords declares its members, so a
// kind_words list would go between code_words and number_words, as in the Zulu table. constinit
// makes the build fail if the table can't be set up before any code runs.
constinit const LanguageWords kYoruba{.tag = "yo",
                                      .code_words = kCodeWords,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .notice_keywords = kNoticeKeywords,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
