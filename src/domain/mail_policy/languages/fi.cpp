// Finnish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodi", "koodin", "koodia", "koodilla", "koodisi", "koodiksi", "koodinne"};
constexpr std::string_view kKindWords[] = {
    "alennus",     "kampanja", "tilaus", "tilauksen", "seuranta", "seurannan", "posti", "asiakas", "asiakkaan", "lahja",
    "lahjakortin", "kuponki",  "tuote",  "tuotteen",  "varaus",   "varauksen", "virhe", "viiva",   "qr"};
constexpr std::string_view kCompoundKinds[] = {"bonus"};
constexpr std::string_view kNumberWords[] = {"puhelin",     "puh",          "numero", "soita",
                                             "soittamalla", "matkapuhelin", "gsm",    "faksi"};
constexpr std::string_view kCodeLinks[] = {"on", "oli"};
constexpr std::string_view kCodeKeywords[] = {"vahvistuskoodi", "varmennuskoodi",   "tunnistuskoodi",
                                              "turvakoodi",     "kirjautumiskoodi", "kertakäyttöinen koodi",
                                              "kertakoodi"};
constexpr std::string_view kOrderKeywords[] = {"tilausnumero", "laskun numero", "laskunumero", "seurantanumero",
                                               "viitenumero"};
constexpr std::string_view kLinkPhrases[] = {"on"};
constexpr std::string_view kSecretLabels[] = {"pin", "pin-koodi", "tilapäinen salasana", "väliaikainen salasana"};
constexpr std::string_view kValidityMarkers[] = {"voimassa", "vanhenee"};
constexpr std::string_view kBareTimeUnits[] = {"sekunt", "sekunn"};
constexpr DurationUnit kDurationUnits[] = {{"minuuttia", 60}, {"minuutin", 60},  {"minuutti", 60}, {"sekuntia", 1},
                                           {"sekunnin", 1},   {"sekunti", 1},    {"tuntia", 3600}, {"tunnin", 3600},
                                           {"tunti", 3600},   {"päivää", 86400}, {"päivän", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"kirjautui uudelta laitteelta",
                                                "kirjauduttiin uudelta laitteelta",
                                                "kirjauduttiin sisään",
                                                "tiliisi kirjauduttiin",
                                                "tilillesi kirjauduttiin",
                                                "joku kirjautui",
                                                "epätavallinen kirjautuminen",
                                                "epäilyttävä kirjautuminen",
                                                "epäilyttävä kirjautumisyritys",
                                                "kirjautumisyritys estettiin",
                                                "estimme kirjautumisyrityksen",
                                                "epäonnistunut kirjautumisyritys",
                                                "epäonnistuneita kirjautumisyrityksiä",
                                                "uusi laite lisättiin",
                                                "uusi laite on lisätty",
                                                "salasana vaihdettiin",
                                                "salasanasi vaihdettiin",
                                                "salasanasi on vaihdettu",
                                                "salasana on vaihdettu",
                                                "salasana on muutettu",
                                                "salasanasi on muutettu",
                                                "salasana muutettiin",
                                                "salasanasi muutettiin",
                                                "salasana nollattiin",
                                                "salasanasi on nollattu",
                                                "salasana on palautettu",
                                                "sähköpostiosoite vaihdettiin",
                                                "sähköpostiosoitteesi on vaihdettu",
                                                "sähköpostiosoite on muutettu",
                                                "sähköpostiosoitteesi muutettiin",
                                                "sähköpostiosoite muutettiin",
                                                "sähköpostiosoitteesi vaihdettiin",
                                                "puhelinnumero lisättiin",
                                                "lisättiin uusi puhelinnumero",
                                                "puhelinnumero on lisätty",
                                                "puhelinnumero vaihdettiin",
                                                "puhelinnumerosi on vaihdettu",
                                                "puhelinnumero muutettiin",
                                                "tunnistautuminen poistettiin käytöstä",
                                                "tunnistautuminen on poistettu käytöstä",
                                                "vahvistus poistettiin käytöstä",
                                                "todennus poistettiin käytöstä",
                                                "tunnistus poistettiin käytöstä",
                                                "tunnistautuminen otettiin käyttöön",
                                                "suojausavain lisättiin",
                                                "suojausavain on lisätty",
                                                "pääsyavain lisättiin",
                                                "tilisi on jäädytetty",
                                                "tili on jäädytetty",
                                                "tilisi on lukittu",
                                                "tili on lukittu",
                                                "tilisi lukittiin",
                                                "tilisi on suljettu",
                                                "tilisi on poistettu käytöstä",
                                                "tilisi on estetty",
                                                "tilisi on keskeytetty",
                                                "uusi kirjautuminen tilillesi",
                                                "uusi kirjautuminen tiliisi",
                                                "uusi kirjautuminen havaittu",
                                                "uusi kirjautuminen laitteelta",
                                                "havaitsimme uuden kirjautumisen"};
constexpr std::string_view kRequestPhrases[] = {"pyysit",           "olet pyytänyt",     "pyysitte",
                                                "olette pyytäneet", "saimme pyynnön",    "vastaanotimme pyynnön",
                                                "kirjautuaksesi",   "palauttaaksesi",    "vahvistaaksesi",
                                                "jatkaaksesi",      "viimeistelläksesi", "rekisteröityäksesi"};

constexpr DigitWord kDigitWords[] = {{"nolla", '0'}, {"yksi", '1'}, {"kaksi", '2'}, {"kolme", '3'}, {"neljä", '4'},
    {"viisi", '5'}, {"kuusi", '6'}, {"seitsemän", '7'}, {"kahdeksan", '8'}, {"yhdeksän", '9'}};

constexpr std::string_view kEventSubjects[] = {"salasana", "salasanasi", "salasanaa", "tilisi salasana",
                                               "sähköpostiosoite", "sähköpostiosoitteesi", "puhelinnumero",
                                               "puhelinnumerosi", "kaksivaiheinen vahvistus",
                                               "kaksivaiheinen tunnistautuminen", "suojausavain", "suojausavaimesi"};
// The passive tells the thing done by itself ("vaihdettiin", "on vaihdettu"): no auxiliaries.
constexpr std::string_view kEventVerbs[] = {"vaihdettiin", "muutettiin", "nollattiin", "päivitettiin", "poistettiin",
                                            "lisättiin", "palautettiin", "on vaihdettu", "on muutettu",
                                            "on nollattu", "on päivitetty", "on poistettu", "on lisätty",
                                            "on palautettu"};
constexpr std::string_view kEventNegations[] = {"ei", "koskaan"};
constexpr std::string_view kEventConditions[] = {"jos", "kun", "kunhan", "mikäli", "heti kun", "kunnes", "ennen kuin",
                                                 "jälkeen", "täytyy"};

constexpr std::string_view kPaymentEvents[] = {"palautus", "palautettu", "hylätty"};

}  // namespace

constinit const LanguageWords kFinnish{.tag = "fi",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .compound_kinds = kCompoundKinds,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .secret_labels = kSecretLabels,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits,
                                       .payment_events = kPaymentEvents,
                                       .notice_keywords = kNoticeKeywords,
                                       .event_subjects = kEventSubjects,
                                       .event_verbs = kEventVerbs,
                                       .event_negations = kEventNegations,
                                       .event_conditions = kEventConditions,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
