// Icelandic.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Collects the Icelandic vocabulary and binds it into kIcelandic, the record tagged "is". Two
// features of the language shape the tables: nouns change with case and article, and compounds are
// written as one word. Some entries are therefore full inflected forms, while others are stems cut
// before the ending. Completing such a stem to a dictionary word would narrow what it can match,
// so check which sort an array holds before editing it. The forms in this first array are "kóði"
// in its singular cases, with and without the article.
constexpr std::string_view kCodeWords[] = {"kóði", "kóða", "kóðinn", "kóðann", "kóðanum", "kóðans"};
// Many entries are genitives, the form that opens a compound: "afsláttar" joined to "kóði" gives
// "afsláttarkóði", a discount code. In such a word the qualifier and the noun have no space
// between them.
constexpr std::string_view kKindWords[] = {"afsláttar", "afsláttur", "pöntunar",  "póst",           "gjafa",
                                           "kynningar", "tilboðs",   "rakningar", "viðskiptavinar", "vöru",
                                           "bókunar",   "villu",     "strika"};
// "hringdu" and "hringið" are "call" addressed to one person and to several.
constexpr std::string_view kNumberWords[] = {"sími",    "síma",    "símanúmer", "númer",
                                             "hringdu", "hringið", "farsími",   "gsm"};
// The possessive follows the noun, so the usual sentence runs "kóðinn þinn er 4821".
constexpr std::string_view kCodeLinks[] = {"þinn", "er"};
// Stems, for every case of "kóði", with and without accents.
constexpr std::string_view kCodeKeywords[] = {
    "staðfestingarkóð", "stadfestingarkod", "öryggiskóð",      "oryggiskod",      "innskráningarkóð",
    "innskraningarkod", "auðkenningarkóð",  "audkenningarkod", "sannprófunarkóð", "einnota kóð",
    "einnota kod",      "einnota lykilorð", "kóðinn þinn er"};
// Each entry is one compound ending in the word for "number". "pontunarnumer" is the form typed
// without accents.
constexpr std::string_view kOrderKeywords[] = {"pöntunarnúmer", "pontunarnumer", "reikningsnúmer", "sendingarnúmer",
                                               "rakningarnúmer"};
// A verb and an adjective: "gildir" is "is valid", "gildur" is "valid".
constexpr std::string_view kValidityMarkers[] = {"gildir", "gildur"};
// A stem, not a word: "mínúta", "mínútur" and "mínútum" all begin with it.
constexpr std::string_view kBareTimeUnits[] = {"mínút"};
// The same stem with its length in seconds, so "10 mínútur" stands for 10 x 60 = 600.
constexpr DurationUnit kDurationUnits[] = {{"mínút", 60}};
// The verb "breyta" takes the dative, hence "lykilorðinu var breytt" for "the password was
// changed". Passives come with "var" and with "hefur verið", and an account may be "aðgangur" or
// "reikningur", so one event needs several entries. "var gerð óvirk" names no subject; it says
// only that something grammatically feminine was disabled. "ný innskráning" is followed by "á",
// "frá" or "greindist", which ties the phrase to an actual sign-in.
constexpr std::string_view kNoticeKeywords[] = {"skráð inn úr nýju tæki",
                                                "skráð inn frá nýju tæki",
                                                "skráði sig inn úr nýju tæki",
                                                "einhver skráði sig inn",
                                                "óvenjuleg innskráning",
                                                "grunsamleg innskráning",
                                                "grunsamleg innskráningartilraun",
                                                "lokuðum fyrir innskráningartilraun",
                                                "innskráningartilraun var lokað",
                                                "misheppnuð innskráningartilraun",
                                                "misheppnuð innskráning",
                                                "nýju tæki var bætt við",
                                                "nýtt tæki var bætt við",
                                                "lykilorðinu þínu var breytt",
                                                "lykilorðinu var breytt",
                                                "lykilorði var breytt",
                                                "lykilorð hefur verið breytt",
                                                "lykilorðið hefur verið endurstillt",
                                                "lykilorðið var endurstillt",
                                                "netfanginu þínu var breytt",
                                                "netfanginu var breytt",
                                                "netfangi var breytt",
                                                "símanúmeri var bætt við",
                                                "símanúmeri hefur verið bætt við",
                                                "símanúmerinu var breytt",
                                                "var gerð óvirk",
                                                "slökkt var á tveggja þrepa",
                                                "slökkt á tveggja þrepa",
                                                "öryggislykli var bætt við",
                                                "aðganginum þínum hefur verið lokað",
                                                "aðgangi þínum hefur verið lokað",
                                                "aðgangurinn hefur verið lokaður",
                                                "reikningnum þínum hefur verið lokað",
                                                "reikningi þínum hefur verið lokað",
                                                "aðganginum hefur verið læst",
                                                "reikningnum hefur verið læst",
                                                "aðgangurinn þinn hefur verið gerður óvirkur",
                                                "ný innskráning á",
                                                "ný innskráning frá",
                                                "ný innskráning greindist"};
// "baðst um" is contained in "þú baðst um", and "fengum beiðni" in both longer forms around it.
// Entries with "til að" give a purpose, as in "til að staðfesta", "in order to confirm".
constexpr std::string_view kRequestPhrases[] = {"þú baðst um",        "baðst um",           "við fengum beiðni",
                                                "fengum beiðni",      "fengum beiðni þína", "til að skrá þig inn",
                                                "til að endurstilla", "til að staðfesta",   "til að halda áfram",
                                                "til að ljúka",       "til að nýskrá"};

// One to four have masculine, feminine and neuter forms, so each of those digits has three
// entries; zero and five to nine have one. "einn", "ein" and "eitt" all map to '1', and "tvö núll
// fjórir" spells "204".
constexpr DigitWord kDigitWords[] = {{"núll", '0'}, {"einn", '1'}, {"ein", '1'}, {"eitt", '1'}, {"tveir", '2'},
    {"tvær", '2'}, {"tvö", '2'}, {"þrír", '3'}, {"þrjár", '3'}, {"þrjú", '3'}, {"fjórir", '4'}, {"fjórar", '4'},
    {"fjögur", '4'}, {"fimm", '5'}, {"sex", '6'}, {"sjö", '7'}, {"átta", '8'}, {"níu", '9'}};

}  // namespace

// An array left out of this list would still compile but have no effect, so extend the list along
// with the tables. Members not named, link_phrases among them, keep their defaults.
constinit const LanguageWords kIcelandic{.tag = "is",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .number_words = kNumberWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers,
                                         .bare_time_units = kBareTimeUnits,
                                         .duration_units = kDurationUnits,
                                         .notice_keywords = kNoticeKeywords,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
