// Maltese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kodiċi", "kodici", "kodiċijiet"};
constexpr std::string_view kKindWords[] = {"skont",   "promozzjoni",   "promozzjonali", "kupun",   "rigal",
                                           "ordni",   "klijent",       "posta",         "postali", "prodott",
                                           "riżerva", "riżervazzjoni", "żball",         "zball",   "traċċar",
                                           "traccar", "invit",         "membru",        "qr",      "bar"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "mowbajl", "numru", "ċempel", "ċemplu", "cempel"};
constexpr std::string_view kCodeLinks[] = {"huwa", "hu", "tiegħek", "tieghek", "hawn", "taħt"};
// With the dotted letters and without them, as text messages and some mailers write them.
constexpr std::string_view kCodeKeywords[] = {"kodiċi ta' verifika",
                                              "kodiċi ta’ verifika",
                                              "kodiċi tal-verifika",
                                              "kodiċi ta' konferma",
                                              "kodiċi ta’ konferma",
                                              "kodiċi tal-konferma",
                                              "kodiċi tas-sigurtà",
                                              "kodiċi ta' sigurtà",
                                              "kodiċi ta’ sigurtà",
                                              "kodiċi tad-dħul",
                                              "kodiċi ta' dħul",
                                              "kodiċi ta’ dħul",
                                              "kodiċi tal-login",
                                              "kodiċi ta' awtentikazzjoni",
                                              "kodiċi ta’ awtentikazzjoni",
                                              "kodiċi tal-awtentikazzjoni",
                                              "kodiċi ta' darba",
                                              "kodiċi ta’ darba",
                                              "kodiċi ta' użu wieħed",
                                              "kodiċi ta’ użu wieħed",
                                              "password ta' darba",
                                              "password ta’ darba",
                                              "il-kodiċi tiegħek huwa",
                                              "il-kodiċi tiegħek hu",
                                              "kodiċi ta' aċċess",
                                              "kodiċi ta’ aċċess",
                                              "kodiċi tal-aċċess",
                                              "kodiċi biex tirrisettja",
                                              "kodici ta' verifika",
                                              "kodici ta’ verifika",
                                              "kodici tal-verifika",
                                              "kodici ta' konferma",
                                              "kodici ta’ konferma",
                                              "kodici tas-sigurta",
                                              "kodici tad-dhul",
                                              "kodici ta' darba",
                                              "kodici ta’ darba",
                                              "il-kodici tieghek huwa",
                                              "kodici ta' access",
                                              "kodici ta’ access"};
constexpr std::string_view kOrderKeywords[] = {"numru tal-ordni",     "numru tal-ordna",    "numru tal-fattura",
                                               "numru ta' traċċar",   "numru ta’ traċċar",  "numru tat-traċċar",
                                               "numru ta' traccar",   "numru ta’ traccar",  "numru tar-riċevuta",
                                               "numru ta' referenza", "numru ta’ referenza"};
constexpr std::string_view kLinkPhrases[] = {"huwa l-", "huwa", "hu l-"};
constexpr std::string_view kValidityMarkers[] = {"validu",  "valida",        "jiskadi",
                                                 "tiskadi", "jibqa' validu", "jibqa’ validu"};
constexpr std::string_view kBareTimeUnits[] = {"minut"};
// From eleven to nineteen a number takes "-il" before its unit ("15-il
// minuta").
constexpr DurationUnit kDurationUnits[] = {{"-il minuta", 60},  {"-il sekonda", 1},  {"-il siegħa", 3600},
                                           {"-il siegha", 3600}, {"-il jum", 86400},  {"minuti", 60},    {"minuta", 60},    {"sekondi", 1},    {"sekonda", 1},
                                           {"sigħat", 3600},  {"siegħa", 3600},  {"sieghat", 3600}, {"siegha", 3600},
                                           {"ġranet", 86400}, {"granet", 86400}, {"jiem", 86400},   {"jum", 86400}};
constexpr std::string_view kConditionalWords[] = {"jekk "};
constexpr std::string_view kExpiredStatements[] = {"il-kodiċi skada", "il-kodiċi ma għadux validu", "il-kodici skada"};
constexpr std::string_view kNoticeKeywords[] = {"dħul ġdid fil-kont",
                                                "dhul gdid fil-kont",
                                                "xi ħadd daħal fil-kont",
                                                "xi hadd dahal fil-kont",
                                                "daħal fil-kont tiegħek",
                                                "dahal fil-kont tieghek",
                                                "dħul suspettuż",
                                                "dħul mhux tas-soltu",
                                                "attentat ta' dħul ġie mblukkat",
                                                "attentat ta’ dħul ġie mblukkat",
                                                "tentattiv ta' dħul ġie mblukkat",
                                                "tentattiv ta’ dħul ġie mblukkat",
                                                "tentattiv ta' dħul fallut",
                                                "tentattiv ta’ dħul fallut",
                                                "tentattiv ta' dħul li falla",
                                                "tentattiv ta’ dħul li falla",
                                                "żdied apparat ġdid",
                                                "apparat ġdid ġie miżjud",
                                                "il-password tiegħek inbidlet",
                                                "il-password inbidlet",
                                                "il-password ġiet mibdula",
                                                "il-password tiegħek ġiet mibdula",
                                                "il-password ġiet irrisettjata",
                                                "il-password tieghek inbidlet",
                                                "il-password giet mibdula",
                                                "l-indirizz tal-email inbidel",
                                                "l-indirizz tal-email tiegħek inbidel",
                                                "l-indirizz tal-email ġie mibdul",
                                                "l-email tiegħek inbidlet",
                                                "żdied numru tat-telefon",
                                                "in-numru tat-telefon inbidel",
                                                "numru tat-telefon ġie miżjud",
                                                "in-numru tat-telefon ġie mibdul",
                                                "f'żewġ passi ġiet itfiet",
                                                "f’żewġ passi ġiet itfiet",
                                                "f'żewġ passi ġiet diżattivata",
                                                "f’żewġ passi ġiet diżattivata",
                                                "f'żewġ stadji ġiet diżattivata",
                                                "f’żewġ stadji ġiet diżattivata",
                                                "ġiet diżattivata l-verifika",
                                                "żdiedet ċavetta tas-sigurtà",
                                                "il-kont tiegħek ġie sospiż",
                                                "il-kont ġie sospiż",
                                                "il-kont tiegħek ġie msakkar",
                                                "il-kont tiegħek ġie mblukkat",
                                                "il-kont tiegħek ġie diżattivat",
                                                "il-kont tieghek gie sospiz",
                                                "il-kont tieghek gie mblukkat"};
constexpr std::string_view kNoticeHeadings[] = {"allarm ta' sigurtà", "allarm ta’ sigurtà", "twissija ta' sigurtà",
                                                "twissija ta’ sigurtà"};
constexpr std::string_view kSafetyHeadings[] = {"avviż ta' sigurtà",    "avviż ta’ sigurtà", "tfakkira ta' sigurtà",
                                                "tfakkira ta’ sigurtà", "parir ta' sigurtà", "parir ta’ sigurtà"};
constexpr std::string_view kAdvicePhrases[] = {
    "taqsamx",        "tgħaddix",          "tagħtix",      "qatt ma",     "ħadd mhu se",     "ħadd ma se",
    "ħadd ma jista'", "ħadd ma jista’",    "żommu għalik", "validu għal", "jiskadi",         "injora",
    "ma tlabtx",      "jekk ma kontx int", "uża dan",      "daħħal dan",  "daħħal il-kodiċi"};
constexpr std::string_view kRequestPhrases[] = {"tlabt",
                                                "irċevejna talba",
                                                "irċevejna t-talba",
                                                "intalbet",
                                                "intalab",
                                                "biex tidħol",
                                                "biex tilloggja",
                                                "biex tkompli",
                                                "biex tikkonferma",
                                                "biex tivverifika",
                                                "biex terġa' tissettja",
                                                "biex terġa’ tissettja",
                                                "biex tirrisettja",
                                                "biex tlesti",
                                                "biex tirreġistra"};
constexpr std::string_view kGreetings[] = {"għażiż", "għażiża", "għeżież", "ghaziz", "ghaziza", "bonġu",
                                           "bongu",  "merħba",  "merhba",  "grazzi", "hello",   "insellmulek"};
constexpr std::string_view kSignOffs[] = {"tislijiet", "tislijiet kordjali", "dejjem tiegħek", "bl-aqwa xewqat",
                                          "bil-ħerqa"};
constexpr std::string_view kFooterPhrases[] = {"id-drittijiet kollha riżervati", "id-drittijiet kollha huma riżervati",
                                               "id-drittijiet kollha rizervati", "tirrispondix",
                                               "intbagħtet awtomatikament",      "intbaghtet awtomatikament",
                                               "iġġenerata awtomatikament",      "ħassar l-abbonament",
                                               "politika tal-privatezza"};
constexpr std::string_view kReferenceLabels[] = {"referenza"};
constexpr std::string_view kTeamWords[] = {"tim"};

constexpr DigitWord kDigitWords[] = {{"żero", '0'}, {"wieħed", '1'}, {"tnejn", '2'}, {"tlieta", '3'},
    {"erbgħa", '4'}, {"ħamsa", '5'}, {"sitta", '6'}, {"sebgħa", '7'}, {"tmienja", '8'}, {"disgħa", '9'}};

}  // namespace

constinit const LanguageWords kMaltese{.tag = "mt",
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
                                       .conditional_words = kConditionalWords,
                                       .expired_statements = kExpiredStatements,
                                       .notice_keywords = kNoticeKeywords,
                                       .notice_headings = kNoticeHeadings,
                                       .safety_headings = kSafetyHeadings,
                                       .advice_phrases = kAdvicePhrases,
                                       .request_phrases = kRequestPhrases,
                                       .greetings = kGreetings,
                                       .sign_offs = kSignOffs,
                                       .footer_phrases = kFooterPhrases,
                                       .reference_labels = kReferenceLabels,
                                       .team_words = kTeamWords,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
