// West Frisian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koade", "koaden"};
constexpr std::string_view kKindWords[] = {
    "koartings", "koarting", "promo",   "aksje",   "bestel",         "bestelling", "order", "klant", "klanten", "kado",
    "kadobon",   "post",     "produkt", "artikel", "reservearrings", "flater",     "folch", "qr",    "bar"};
constexpr std::string_view kNumberWords[] = {"telefoan", "tel", "mobyl", "nûmer", "nummer", "skilje"};
constexpr std::string_view kCodeLinks[] = {"is", "wie", "hjirûnder", "hjirunder"};
constexpr std::string_view kCodeKeywords[] = {
    "ferifikaasjekoade", "befêstigingskoade",   "befestigingskoade",  "feiligenskoade",  "befeiligingskoade",
    "oanmeldkoade",      "ynlogkoade",          "autentikaasjekoade", "ienmalige koade", "dyn koade is",
    "jo koade is",       "ienmalich wachtwurd", "ienmalige wachtwurd"};
constexpr std::string_view kOrderKeywords[] = {"bestelnûmer",  "bestelnummer",  "ordernûmer",
                                               "faktuernûmer", "faktuernummer", "folchnûmer"};
constexpr std::string_view kLinkPhrases[] = {"is dyn", "is jo"};
constexpr std::string_view kValidityMarkers[] = {"jildich", "ferrint", "ferrûn", "ferrun"};
constexpr std::string_view kBareTimeUnits[] = {"minút", "minut"};
constexpr DurationUnit kDurationUnits[] = {{"minuten", 60}, {"minút", 60},  {"sekonden", 1},  {"sekonde", 1},
                                           {"oeren", 3600}, {"oere", 3600}, {"dagen", 86400}, {"dei", 86400}};
constexpr std::string_view kConditionalWords[] = {"as de koade ", "as dy "};
constexpr std::string_view kExpiredStatements[] = {"koade is ferrûn", "koade is ferrun", "koade is net mear jildich"};
constexpr std::string_view kNoticeKeywords[] = {"nije oanmelding op",
                                                "nije oanmelding by",
                                                "nije oanmelding fan",
                                                "ynlogd fan in nij apparaat",
                                                "ynlogd op in nij apparaat",
                                                "oanmeld fan in nij apparaat",
                                                "der is ynlogd",
                                                "der is krekt ynlogd",
                                                "der is oanmeld",
                                                "ûngewoane oanmelding",
                                                "ungewoane oanmelding",
                                                "fertochte oanmelding",
                                                "fertochte oanmeldpoging",
                                                "oanmeldpoging blokkearre",
                                                "oanmeldpoging is blokkearre",
                                                "mislearre oanmeldpoging",
                                                "nij apparaat tafoege",
                                                "nij apparaat is tafoege",
                                                "wachtwurd is feroare",
                                                "wachtwurd feroare",
                                                "wachtwurd is wizige",
                                                "wachtwurd is opnij ynsteld",
                                                "e-mailadres is feroare",
                                                "e-mailadres is wizige",
                                                "telefoannûmer is tafoege",
                                                "telefoannûmer is feroare",
                                                "telefoannummer is feroare",
                                                "ferifikaasje is útskeakele",
                                                "ferifikaasje útskeakele",
                                                "ferifikaasje is utskeakele",
                                                "autentikaasje is útskeakele",
                                                "befeiligingskaai is tafoege",
                                                "account is blokkearre",
                                                "account is skorst",
                                                "account is útskeakele",
                                                "account is beskoattele",
                                                "account is tydlik"};
constexpr std::string_view kNoticeHeadings[] = {"feiligensmelding"};
constexpr std::string_view kSafetyHeadings[] = {"feiligenswarskôging", "befeiligingswarskôging", "feiligenstip"};
constexpr std::string_view kAdvicePhrases[] = {
    "diel dizze koade net", "diel him net",      "dielen net", "jou him net",  "nea troch",
    "nimmen sil",           "nea freegje",       "hâld him",   "jildich foar", "negearje",
    "net oanfrege",         "hast net oanfrege", "brûk him",   "fier him yn"};
constexpr std::string_view kRequestPhrases[] = {"jo hawwe frege",    "do hast frege",
                                                "hawwe frege om",    "frege om",
                                                "oanfrege",          "wy hawwe in fersyk",
                                                "fersyk ûntfongen",  "om troch te gean",
                                                "te befêstigjen",    "te befestigjen",
                                                "te ferifiearjen",   "opnij yn te stellen",
                                                "om ôf te meitsjen", "om in akkount oan te meitsjen"};
constexpr std::string_view kGreetings[] = {"hoi",   "hallo",  "goeie",     "goededei", "bêste",
                                           "achte", "wolkom", "tige tank", "tank"};
constexpr std::string_view kSignOffs[] = {"mei freonlike groet", "mei freonlike groetnis", "freonlike groetnis",
                                          "groetnis", "groeten"};
constexpr std::string_view kFooterPhrases[] = {
    "alle rjochten foarbehâlden", "alle rjochten foarbehalden", "net beäntwurdzje", "antwurdzje net",
    "automatysk ferstjoerd",      "automatysk makke",           "ôfmelde",          "privacybelied"};
constexpr std::string_view kReferenceLabels[] = {"kenmerk", "referinsje"};
constexpr std::string_view kTeamWords[] = {"team"};

constexpr DigitWord kDigitWords[] = {{"nul", '0'}, {"ien", '1'}, {"twa", '2'}, {"trije", '3'}, {"fjouwer", '4'},
    {"fiif", '5'}, {"seis", '6'}, {"sân", '7'}, {"acht", '8'}, {"njoggen", '9'}};

}  // namespace

constinit const LanguageWords kWestFrisian{.tag = "fy",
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
