// Slovak.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódu", "kódom", "kod", "kodu", "kodom"};
constexpr std::string_view kKindWords[] = {"zľavový", "promo",      "objednávky", "sledovací", "zásielky",
                                           "poštový", "zákaznícky", "darčekový",  "produktu",  "rezervácie",
                                           "chyby",   "čiarový",    "qr"};
constexpr std::string_view kNumberWords[] = {"telefón", "telefon", "tel",       "mobil",
                                             "číslo",   "volajte", "zavolajte", "fax"};
constexpr std::string_view kCodeLinks[] = {"je", "znie", "nižšie"};
constexpr std::string_view kCodeKeywords[] = {
    "overovací kód",    "potvrdzovací kód", "bezpečnostný kód",   "prihlasovací kód",
    "jednorazový kód",  "autorizačný kód",  "overovaci kod",      "potvrdzovaci kod",
    "bezpecnostny kod", "prihlasovaci kod", "jednorazovy kod",    "autorizacny kod",
    "kód na obnovenie", "kod na obnovenie", "kód na resetovanie", "kód pre obnovenie"};
constexpr std::string_view kOrderKeywords[] = {"číslo faktúry", "číslo zásielky", "sledovacie číslo"};
constexpr std::string_view kBareTimeUnits[] = {"sekúnd"};
constexpr DurationUnit kDurationUnits[] = {{"minút", 60}, {"sekúnd", 1}, {"hodín", 3600}, {"deň", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"nové prihlásenie do",
                                                "nové prihlásenie k",
                                                "nové prihlásenie z",
                                                "nové prihlásenie na",
                                                "zistili sme nové prihlásenie",
                                                "niekto sa prihlásil",
                                                "bolo vykonané prihlásenie",
                                                "neobvyklé prihlásenie",
                                                "podozrivé prihlásenie",
                                                "podozrivý pokus o prihlásenie",
                                                "pokus o prihlásenie bol zablokovaný",
                                                "zablokovali sme pokus o prihlásenie",
                                                "neúspešný pokus o prihlásenie",
                                                "neúspešné pokusy o prihlásenie",
                                                "bolo pridané nové zariadenie",
                                                "nové zariadenie bolo pridané",
                                                "heslo bolo zmenené",
                                                "heslo bolo obnovené",
                                                "heslo bolo resetované",
                                                "heslo zmenené",
                                                "heslo bolo zmenene",
                                                "e-mailová adresa bola zmenená",
                                                "bola zmenená e-mailová adresa",
                                                "e-mailová adresa zmenená",
                                                "telefónne číslo bolo pridané",
                                                "bolo pridané telefónne číslo",
                                                "bolo pridané nové telefónne číslo",
                                                "telefónne číslo bolo zmenené",
                                                "dvojstupňové overenie bolo vypnuté",
                                                "dvojfázové overenie bolo vypnuté",
                                                "dvojfaktorové overenie bolo vypnuté",
                                                "overovanie bolo vypnuté",
                                                "overenie v dvoch krokoch bolo vypnuté",
                                                "bezpečnostný kľúč bol pridaný",
                                                "bol pridaný bezpečnostný kľúč",
                                                "prístupový kľúč bol pridaný",
                                                "účet bol zablokovaný",
                                                "účet bol pozastavený",
                                                "účet bol deaktivovaný",
                                                "účet bol uzamknutý",
                                                "účet bol dočasne",
                                                "účet zablokovaný"};
constexpr std::string_view kRequestPhrases[] = {
    "požiadali ste",       "požiadal ste",  "požiadala ste",  "ste požiadali",   "dostali sme žiadosť",
    "prijali sme žiadosť", "na dokončenie", "na prihlásenie", "pre prihlásenie", "na overenie",
    "pre overenie",        "na potvrdenie", "na obnovenie",   "pre obnovenie",   "aby ste sa prihlásili",
    "na pokračovanie",     "na registráciu"};

constexpr DigitWord kDigitWords[] = {{"nula", '0'}, {"jeden", '1'}, {"jedna", '1'}, {"dva", '2'}, {"dve", '2'},
    {"tri", '3'}, {"štyri", '4'}, {"päť", '5'}, {"šesť", '6'}, {"sedem", '7'}, {"osem", '8'}, {"deväť", '9'}};

constexpr std::string_view kEventSubjects[] = {"heslo", "e-mailová adresa", "emailová adresa", "telefónne číslo",
                                               "dvojstupňové overenie", "dvojfaktorové overenie", "bezpečnostný kľúč"};
constexpr std::string_view kEventAuxiliaries[] = {"bolo", "bola", "bol", "boli"};
constexpr std::string_view kEventVerbs[] = {"zmenené", "zmenená", "zmenený", "resetované", "obnovené", "aktualizované",
                                            "aktualizovaná", "odstránené", "odstránená", "odstránený", "pridané",
                                            "pridaná", "pridaný", "vypnuté", "vypnutá", "deaktivované", "deaktivovaná",
                                            "vymazané", "vymazaná"};
constexpr std::string_view kEventNegations[] = {"nebolo", "nebola", "nebol", "neboli", "nikdy"};
constexpr std::string_view kEventConditions[] = {"ak", "keď", "akonáhle", "kým", "než", "keby", "by", "bude",
                                                 "musí", "aby"};

constexpr std::string_view kPaymentEvents[] = {"vrátenie", "vrátené", "vrátená", "zamietnuté", "zamietnutá"};

}  // namespace

constinit const LanguageWords kSlovak{.tag = "sk",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits,
                                      .payment_events = kPaymentEvents,
                                      .notice_keywords = kNoticeKeywords,
                                      .event_subjects = kEventSubjects,
                                      .event_auxiliaries = kEventAuxiliaries,
                                      .event_verbs = kEventVerbs,
                                      .event_negations = kEventNegations,
                                      .event_conditions = kEventConditions,
                                      .request_phrases = kRequestPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
