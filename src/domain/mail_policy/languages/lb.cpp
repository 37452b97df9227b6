// Luxembourgish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {
    "rabatt",  "reduktiouns", "reduktioun", "promo",      "aktioun",     "aktiouns",      "bon",          "kaddo",
    "kaddos",  "client",      "clienten",   "bestellung", "bestellungs", "commande",      "post",         "produit",
    "produkt", "artikel",     "feeler",     "qr",         "bar",         "reservatiouns", "invitatiouns", "tracking"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "handy", "nummer", "ruft", "uruffen"};
constexpr std::string_view kCodeLinks[] = {"ass", "war", "ënnendrënner", "hei"};
// The compounds of "Code", also as German and French spellings leave them.
constexpr std::string_view kCodeKeywords[] = {
    "bestätegungscode", "bestaetegungscode", "bestätigungscode", "verifikatiounscode",     "verificatiounscode",
    "sécherheetscode",  "secherheetscode",   "umeldecode",       "umeldungscode",          "aloggcode",
    "login-code",       "eemolegen code",    "eemolege code",    "authentifikatiounscode", "äre code ass",
    "ären code ass",    "däi code ass",      "däin code ass",    "eemolegt passwuert"};
constexpr std::string_view kOrderKeywords[] = {"bestellnummer",  "commandennummer", "rechnungsnummer",
                                               "facturesnummer", "sendungsnummer",  "tracking-nummer"};
constexpr std::string_view kLinkPhrases[] = {"ass äre", "ass ären", "ass däin", "ass däi"};
constexpr std::string_view kValidityMarkers[] = {"gëlteg", "gelteg", "valabel", "leeft of", "leeft no"};
constexpr std::string_view kBareTimeUnits[] = {"minutt"};
constexpr DurationUnit kDurationUnits[] = {{"minutten", 60},  {"minutt", 60},  {"sekonnen", 1}, {"sekonn", 1},
                                           {"stonnen", 3600}, {"stonn", 3600}, {"deeg", 86400}, {"dag", 86400}};
constexpr std::string_view kConditionalWords[] = {"wann "};
constexpr std::string_view kExpiredStatements[] = {"code ass ofgelaf", "code ass ofgelafen", "code ass net méi gëlteg"};
constexpr std::string_view kNoticeKeywords[] = {"nei umeldung op",
                                                "nei umeldung bei",
                                                "nei umeldung vun",
                                                "eng nei umeldung",
                                                "neier umeldung",
                                                "vun engem neien apparat ugemellt",
                                                "mat engem neien apparat ugemellt",
                                                "op engem neien apparat ugemellt",
                                                "huet sech een ugemellt",
                                                "huet sech ee ugemellt",
                                                "ongewéinlech umeldung",
                                                "verdächteg umeldung",
                                                "umeldeversuch blockéiert",
                                                "umeldeversuch gouf blockéiert",
                                                "feelgeschloen umeldung",
                                                "feelgeschloenen umeldeversuch",
                                                "neien apparat derbäigesat",
                                                "neien apparat gouf derbäigesat",
                                                "passwuert gouf geännert",
                                                "passwuert geännert",
                                                "passwuert gouf zréckgesat",
                                                "passwuert gouf erfollegräich geännert",
                                                "passwuert gouf geannert",
                                                "e-mail-adress gouf geännert",
                                                "e-mailadress gouf geännert",
                                                "e-mail-adress geännert",
                                                "telefonsnummer gouf derbäigesat",
                                                "telefonsnummer gouf geännert",
                                                "handysnummer gouf geännert",
                                                "authentifikatioun desaktivéiert",
                                                "authentifikatioun gouf desaktivéiert",
                                                "verifikatioun gouf desaktivéiert",
                                                "verifikatioun desaktivéiert",
                                                "sécherheetsschlëssel derbäigesat",
                                                "sécherheetsschlëssel gouf derbäigesat",
                                                "kont gouf gespaart",
                                                "kont gouf suspendéiert",
                                                "kont gouf desaktivéiert",
                                                "kont ass gespaart",
                                                "kont gouf temporär"};
constexpr std::string_view kNoticeHeadings[] = {"sécherheetsalarm", "sécherheetsalerte"};
constexpr std::string_view kSafetyHeadings[] = {"sécherheetshiweis", "sécherheetswarnung", "sécherheetstipp"};
constexpr std::string_view kAdvicePhrases[] = {
    "deelt dëse code", "deel dëse code",  "net weiderginn",    "ni weider",     "keen wäert",
    "kee wäert",       "ni froen",        "fir iech behalen",  "gëlteg fir",    "ignoréiert",
    "net ugefrot",     "net ugefuerdert", "benotzt dëse code", "gitt dëse code"};
constexpr std::string_view kRequestPhrases[] = {
    "dir hutt ugefrot",    "du hues ugefrot",     "ugefrot gouf",        "ufro kritt",          "eng ufro",
    "fir iech anzeloggen", "fir dech anzeloggen", "fir iech unzemellen", "fir weiderzemaachen", "ze bestätegen",
    "zréckzesetzen",       "ze verifizéieren",    "ofzeschléissen",      "ze registréieren"};
constexpr std::string_view kGreetings[] = {"moien",    "gudde moien", "hallo",           "léif",  "léiwe",  "léiwen",
                                           "wëllkomm", "merci",       "villmools merci", "salut", "bonjour"};
constexpr std::string_view kSignOffs[] = {"mat beschte gréiss", "mat frëndleche gréiss", "beschte gréiss",
                                          "frëndlech gréiss",   "vill gréiss",           "gréiss"};
constexpr std::string_view kFooterPhrases[] = {"all rechter reservéiert",
                                               "all d'rechter reservéiert",
                                               "all d’rechter reservéiert",
                                               "äntwert net",
                                               "net op dës e-mail äntweren",
                                               "automatesch verschéckt",
                                               "automatesch generéiert",
                                               "ofmellen",
                                               "dateschutz"};
constexpr std::string_view kReferenceLabels[] = {"referenz"};
constexpr std::string_view kTeamWords[] = {"team", "équipe"};

constexpr DigitWord kDigitWords[] = {{"null", '0'}, {"eent", '1'}, {"een", '1'}, {"zwee", '2'}, {"dräi", '3'},
    {"véier", '4'}, {"fënnef", '5'}, {"sechs", '6'}, {"siwen", '7'}, {"aacht", '8'}, {"néng", '9'}};

}  // namespace

constinit const LanguageWords kLuxembourgish{.tag = "lb",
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
