// Estonian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kood", "koodi", "koodiga"};
constexpr std::string_view kKindWords[] = {"allahindlus", "soodus", "promo", "tellimuse",   "jälgimis", "posti",
                                           "kliendi",     "kinke",  "toote", "broneeringu", "vea"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "number", "helistage", "mobiil", "faks"};
constexpr std::string_view kCodeLinks[] = {"on"};
constexpr std::string_view kCodeKeywords[] = {"kinnituskood",     "kontrollkood",        "turvakood",
                                              "sisselogimiskood", "verifitseerimiskood", "ühekordne kood",
                                              "ühekordne parool", "teie kood on",        "sinu kood on"};
constexpr std::string_view kOrderKeywords[] = {"tellimuse number", "tellimuse nr",     "arve number",
                                               "arve nr",          "saadetise number", "jälgimisnumber"};
constexpr std::string_view kLinkPhrases[] = {"on teie", "on sinu"};
constexpr std::string_view kValidityMarkers[] = {"kehtib", "kehtiv"};
constexpr DurationUnit kDurationUnits[] = {{"minutit", 60}, {"minutiks", 60}, {"sekundit", 1}, {"sekundiks", 1}};
constexpr std::string_view kNoticeKeywords[] = {"sisse logitud uuest seadmest",
                                                "logiti sisse uuest seadmest",
                                                "kontole logiti sisse",
                                                "keegi logis sisse",
                                                "ebatavaline sisselogimine",
                                                "kahtlane sisselogimine",
                                                "kahtlane sisselogimiskatse",
                                                "sisselogimiskatse blokeeriti",
                                                "blokeerisime sisselogimiskatse",
                                                "ebaõnnestunud sisselogimiskatse",
                                                "nurjunud sisselogimiskatse",
                                                "lisati uus seade",
                                                "uus seade lisati",
                                                "parool on muudetud",
                                                "teie parool on muudetud",
                                                "parooli muudeti",
                                                "parool muudeti",
                                                "parool on lähtestatud",
                                                "parool lähtestati",
                                                "e-posti aadress on muudetud",
                                                "e-posti aadressi muudeti",
                                                "lisati telefoninumber",
                                                "telefoninumber lisati",
                                                "telefoninumbrit muudeti",
                                                "telefoninumber on muudetud",
                                                "kinnitamine lülitati välja",
                                                "kinnitamine on välja lülitatud",
                                                "autentimine lülitati välja",
                                                "autentimine on välja lülitatud",
                                                "turvavõti lisati",
                                                "lisati turvavõti",
                                                "konto on peatatud",
                                                "teie konto on peatatud",
                                                "konto on lukustatud",
                                                "konto lukustati",
                                                "konto on blokeeritud",
                                                "konto blokeeriti",
                                                "konto on keelatud",
                                                "konto on deaktiveeritud",
                                                "uus sisselogimine teie kontole",
                                                "uus sisselogimine tuvastati",
                                                "tuvastasime uue sisselogimise"};
constexpr std::string_view kRequestPhrases[] = {
    "taotlesite",    "soovisite",       "soovis lähtestada", "saime taotluse", "saime teie taotluse",
    "saime päringu", "sisselogimiseks", "lähtestamiseks",    "kinnitamiseks",  "kontrollimiseks",
    "jätkamiseks",   "lõpetamiseks",    "registreerimiseks"};

constexpr DigitWord kDigitWords[] = {{"null", '0'}, {"üks", '1'}, {"kaks", '2'}, {"kolm", '3'}, {"neli", '4'},
    {"viis", '5'}, {"kuus", '6'}, {"seitse", '7'}, {"kaheksa", '8'}, {"üheksa", '9'}};

}  // namespace

constinit const LanguageWords kEstonian{.tag = "et",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .link_phrases = kLinkPhrases,
                                        .validity_markers = kValidityMarkers,
                                        .duration_units = kDurationUnits,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
