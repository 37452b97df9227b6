// Faroese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Not the bare "kota": it is the Turkish word for a quota and the Indonesian one for a city.
constexpr std::string_view kCodeWords[] = {"kotan", "kotuna", "kotuni", "kotunnar"};
constexpr std::string_view kKindWords[] = {
    "avsláttar", "avsláttur", "avslattar",   "bíleggingar", "bilegginga", "post",    "postnummar", "gávu",
    "gavu",      "kunda",     "kundanummar", "vøru",        "voru",       "tilboðs", "sporings",   "bíleggingarnummar",
    "feil",      "qr",        "bar"};
constexpr std::string_view kNumberWords[] = {"telefon", "tlf", "fartelefon", "nummar", "ring"};
constexpr std::string_view kCodeLinks[] = {"er", "hjá", "tær", "tín", "niðanfyri"};
// Stems, for every case of "kota" ("-kota", "-kotan", "-kotuna", "-kotuni"), with and without accents.
constexpr std::string_view kCodeKeywords[] = {
    "váttanarkot",      "vattanarkot",    "staðfestingarkot", "stadfestingarkot", "trygdarkot",
    "innritanarkot",    "innritingarkot", "eingangskot",      "eitt-ferðar-kot",  "tín kota er",
    "kotan hjá tær er", "tín kota",       "eingangsloyniorð", "eingangsloyniord"};
constexpr std::string_view kOrderKeywords[] = {"bíleggingarnummar", "bileggingarnummar", "rokningarnummar",
                                               "fakturanummar",     "sendingarnummar",   "sporingsnummar"};
// Where "kotan hjá tær er" (your code is) ends a longer word.
constexpr std::string_view kNotCodeWords[] = {"avsláttarkotan hjá tær er", "avslattarkotan hjá tær er",
                                              "gávukotan hjá tær er", "tilboðskotan hjá tær er"};
constexpr std::string_view kLinkPhrases[] = {"er tín", "er kotan"};
constexpr std::string_view kValidityMarkers[] = {"galdandi", "gildur", "gongur út", "gongur ut", "fer úr gildi"};
constexpr std::string_view kBareTimeUnits[] = {"minutt"};
constexpr DurationUnit kDurationUnits[] = {{"minuttir", 60}, {"minutt", 60},   {"sekund", 1},
                                           {"sekundir", 1},  {"tímar", 3600},  {"tími", 3600},
                                           {"tíma", 3600},   {"dagar", 86400}, {"døgn", 86400}};
constexpr std::string_view kConditionalWords[] = {"um tú ", "um kotan "};
constexpr std::string_view kExpiredStatements[] = {"kotan er gingin út", "kotan er útgingin",
                                                   "kotan er ikki longur galdandi"};
constexpr std::string_view kNoticeKeywords[] = {"innritað frá nýggjari eind",
                                                "ritaði inn á tína kontu",
                                                "onkur ritaði inn",
                                                "innritað á tína kontu",
                                                "óvanlig innritan",
                                                "illgrunasom innritan",
                                                "innritanarroynd bleiv forðað",
                                                "innritanarroynd varð forðað",
                                                "miseydnað innritanarroynd",
                                                "nýggj eind er løgd afturat",
                                                "nýggj eind varð løgd afturat",
                                                "loyniorðið er broytt",
                                                "loyniorðið hjá tær er broytt",
                                                "loyniorðið varð broytt",
                                                "loyniorðið bleiv broytt",
                                                "loyniorðið er nullstillað",
                                                "loyniordid er broytt",
                                                "teldupostadressan er broytt",
                                                "teldupostadressan varð broytt",
                                                "teldupoststaðurin er broyttur",
                                                "telefonnummar er lagt afturat",
                                                "telefonnummar varð lagt afturat",
                                                "telefonnummarið er broytt",
                                                "telefonnummarið varð broytt",
                                                "váttan er sløkt",
                                                "váttan varð sløkt",
                                                "tvístigs váttan er sløkt",
                                                "trygdarlykil er lagdur afturat",
                                                "kontan er steðgað",
                                                "kontan hjá tær er stongd",
                                                "kontan er stongd",
                                                "kontan varð stongd",
                                                "kontan er læst",
                                                "kontan varð læst",
                                                "kontan er gjørd óvirkin",
                                                "nýggj innritan á",
                                                "nýggj innritan frá",
                                                "nyggj innritan á"};
constexpr std::string_view kNoticeHeadings[] = {"trygdarávaring"};
constexpr std::string_view kSafetyHeadings[] = {"trygdarboð", "trygdarráð", "trygdarfráboðan"};
constexpr std::string_view kAdvicePhrases[] = {
    "deil ikki",  "gev ikki",   "sig ikki",  "ongantíð",       "eingin fer at",          "eingin vil",
    "goym hana",  "galdandi í", "gongur út", "ans ikki eftir", "um tú ikki hevur biðið", "hevur ikki biðið",
    "brúka hana", "skriva hana"};
constexpr std::string_view kRequestPhrases[] = {"tú hevur biðið um",        "hevur biðið um",   "tú baðst um",
                                                "vit fingu eina umbøn",     "fingu umbøn",      "umbøn um",
                                                "fyri at rita inn",         "fyri at innrita",  "fyri at vátta",
                                                "fyri at halda fram",       "fyri at skráseta", "fyri at nullstilla",
                                                "fyri at fáa nýtt loyniorð"};
constexpr std::string_view kGreetings[] = {"hey",  "hallo",    "góðan dag", "godan dag", "kæri", "kæra",
                                           "kæru", "vælkomin", "vælkomnur", "takk fyri", "takk"};
constexpr std::string_view kSignOffs[] = {"vinarliga", "bestu kvøðjur", "góðar kvøðjur", "við vinarligari heilsan",
                                          "heilsan",   "kvøðja"};
constexpr std::string_view kFooterPhrases[] = {"øll rættindi vard",   "øll rættindi verja", "svara ikki",
                                               "sent sjálvvirkandi",  "sjálvvirkandi sent", "avmelda",
                                               "privatlívspolitikkur"};
constexpr std::string_view kReferenceLabels[] = {"tilvísing", "ávísing"};
constexpr std::string_view kTeamWords[] = {"toymið", "toymi"};

constexpr DigitWord kDigitWords[] = {{"null", '0'}, {"ein", '1'}, {"tveir", '2'}, {"trý", '3'}, {"fýra", '4'},
    {"fimm", '5'}, {"seks", '6'}, {"sjey", '7'}, {"átta", '8'}, {"níggju", '9'}};

}  // namespace

constinit const LanguageWords kFaroese{.tag = "fo",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .not_code_words = kNotCodeWords,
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
