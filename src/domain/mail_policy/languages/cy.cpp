// Welsh.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// The plain form and the nasal mutation, as in "fy nghod". The soft mutation "god" appears in the
// phrases of kCodeKeywords instead, where a second word fixes its meaning; alone it is also an
// English word.
constexpr std::string_view kCodeWords[] = {"cod", "nghod"};
// These say that a code is of some other kind: discount, order, tracking, gift, customer or case.
// Welsh puts them after the noun, as in "cod disgownt", so the telling word follows "cod".
constexpr std::string_view kKindWords[] = {"disgownt", "archeb", "tracio", "olrhain", "anrheg", "cwsmer", "achos"};
// Phone and fax words, the plain word for number, and "ffoniwch", the instruction to call. "ffôn"
// is repeated without its circumflex because the two spellings differ in bytes and neither equals
// the other.
constexpr std::string_view kNumberWords[] = {"ffôn", "ffon", "rhif", "ffoniwch", "ffacs"};
// "yw" is the "is" that joins the label to the value, as in "eich cod yw 123456".
constexpr std::string_view kCodeLinks[] = {"yw"};
// The mutated forms too ("dy god", "fy nghod").
constexpr std::string_view kCodeKeywords[] = {"cod dilysu",      "god dilysu",    "nghod dilysu",    "cod cadarnhau",
                                              "god cadarnhau",   "cod diogelwch", "god diogelwch",   "cod mewngofnodi",
                                              "god mewngofnodi", "cod untro",     "cyfrinair untro", "eich cod yw",
                                              "dy god yw"};
// Order, invoice and tracking numbers. The order and invoice labels come with and without the
// article "yr", which sits between the two words and so makes a different phrase.
constexpr std::string_view kOrderKeywords[] = {"rhif archeb",     "rhif yr archeb", "rhif anfoneb",
                                               "rhif yr anfoneb", "rhif tracio",    "rhif olrhain"};
// "ddilys" is the form after "yn", as in "yn ddilys am 10 munud". The unmutated form keeps its
// "am" (for), because bare "dilys" is also the start of "dilysu", to verify, which the code
// phrases above use.
constexpr std::string_view kValidityMarkers[] = {"ddilys", "dilys am"};
// The factor is the number of seconds in one unit, so "10 munud" comes to 10 × 60 = 600. Welsh
// uses the singular after a numeral, so "munud" is needed beside the plural. It is also a prefix
// of "munudau", but both carry 60, so either hit gives the same length.
constexpr DurationUnit kDurationUnits[] = {{"munudau", 60}, {"munud", 60}};
// Account events as whole phrases. kWelsh sets no event_subjects or event_verbs, so a new wording
// has to be spelled out here. Each phrase with an apostrophe is listed twice, with the straight
// and the curly sign, which have different bytes; add new ones in pairs. Verb-first forms such as
// "newidiwyd eich cyfrinair" stand beside "mae eich cyfrinair wedi newid" because the word order
// differs. Shorter forms without "mae eich" suit headings.
constexpr std::string_view kNoticeKeywords[] = {"mewngofnodi newydd i'ch cyfrif",
                                                "mewngofnodi newydd i’ch cyfrif",
                                                "wedi mewngofnodi o ddyfais newydd",
                                                "wedi mewngofnodi ar ddyfais newydd",
                                                "mewngofnododd rhywun",
                                                "mewngofnodi anarferol",
                                                "mewngofnodi amheus",
                                                "ymgais i fewngofnodi wedi'i rhwystro",
                                                "ymgais i fewngofnodi wedi’i rhwystro",
                                                "rhwystrwyd ymgais",
                                                "ymgais aflwyddiannus i fewngofnodi",
                                                "ychwanegwyd dyfais newydd",
                                                "mae dyfais newydd wedi'i hychwanegu",
                                                "mae dyfais newydd wedi’i hychwanegu",
                                                "newidiwyd eich cyfrinair",
                                                "mae eich cyfrinair wedi newid",
                                                "mae eich cyfrinair wedi'i newid",
                                                "mae eich cyfrinair wedi’i newid",
                                                "cyfrinair wedi'i newid",
                                                "cyfrinair wedi’i newid",
                                                "ailosodwyd eich cyfrinair",
                                                "mae eich cyfrinair wedi'i ailosod",
                                                "mae eich cyfrinair wedi’i ailosod",
                                                "newidiwyd eich cyfeiriad e-bost",
                                                "mae eich cyfeiriad e-bost wedi newid",
                                                "cyfeiriad e-bost wedi'i newid",
                                                "cyfeiriad e-bost wedi’i newid",
                                                "ychwanegwyd rhif ffôn",
                                                "newidiwyd eich rhif ffôn",
                                                "rhif ffôn wedi'i ychwanegu",
                                                "rhif ffôn wedi’i ychwanegu",
                                                "diffoddwyd dilysu dau gam",
                                                "dilysu dau gam wedi'i ddiffodd",
                                                "dilysu dau gam wedi’i ddiffodd",
                                                "ychwanegwyd allwedd ddiogelwch",
                                                "mae eich cyfrif wedi'i atal",
                                                "mae eich cyfrif wedi’i atal",
                                                "cyfrif wedi'i atal",
                                                "cyfrif wedi’i atal",
                                                "mae eich cyfrif wedi'i gloi",
                                                "mae eich cyfrif wedi’i gloi",
                                                "cyfrif wedi'i gloi",
                                                "cyfrif wedi’i gloi",
                                                "mae eich cyfrif wedi'i analluogi",
                                                "mae eich cyfrif wedi’i analluogi",
                                                "ataliwyd eich cyfrif"};
// Three ways of saying that the reader started this: you asked, we received a request, and a
// purpose such as "i gadarnhau" (to confirm). After "i" the verb takes the soft mutation, so
// "cadarnhau" is written "gadarnhau" and "dilysu" is "ddilysu"; dictionary forms would not match
// running text.
constexpr std::string_view kRequestPhrases[] = {"rydych wedi gofyn",
                                                "gofynnoch",
                                                "wnaethoch ofyn",
                                                "gwnaethoch ofyn",
                                                "rydym wedi derbyn cais",
                                                "cawsom gais",
                                                "derbyn eich cais",
                                                "er mwyn mewngofnodi",
                                                "er mwyn ailosod",
                                                "i ailosod eich",
                                                "i gadarnhau",
                                                "i ddilysu",
                                                "i barhau",
                                                "i gwblhau",
                                                "i gofrestru",
                                                "i greu cyfrif"};

// Digits as characters, not integers, so "pedwar dau saith" maps to '4', '2', '7'. Two, three and
// four have a masculine and a feminine form and zero has two words, which makes 14 entries for ten
// digits. "dim" also means "nothing", so one such word is weak evidence of a digit.
constexpr DigitWord kDigitWords[] = {{"dim", '0'}, {"sero", '0'}, {"un", '1'}, {"dau", '2'}, {"dwy", '2'},
    {"tri", '3'}, {"tair", '3'}, {"pedwar", '4'}, {"pedair", '4'}, {"pump", '5'}, {"chwech", '6'}, {"saith", '7'},
    {"wyth", '8'}, {"naw", '9'}};

}  // namespace

// Designated initializers must follow the order in which LanguageWords declares its members, so a
// new field goes in its declared place, not at the end. Fields left out here keep their defaults.
// constinit makes the build fail if the table would need run-time initialization, so code running
// during startup can read it.
constinit const LanguageWords kWelsh{.tag = "cy",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers,
                                     .duration_units = kDurationUnits,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
