// Czech.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódu", "kódem", "kod", "kodu", "kodem"};
constexpr std::string_view kKindWords[] = {
    "slevový", "promo",    "objednávky", "sledovací", "zásilky", "poštovní", "zákaznický", "zákazníka", "dárkový",
    "kupónu",  "produktu", "rezervace",  "chyby",     "čárový",  "qr",       "zdrojový",   "poukázky"};
constexpr std::string_view kCompoundKinds[] = {"bonusový"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "mobil", "číslo", "volejte", "zavolejte", "fax"};
constexpr std::string_view kCodeLinks[] = {"je", "zní", "níže"};
constexpr std::string_view kCodeKeywords[] = {
    "ověřovací kód",    "potvrzovací kód", "bezpečnostní kód", "přihlašovací kód", "jednorázový kód",
    "autorizační kód",  "váš kód je",      "overovaci kod",    "potvrzovaci kod",  "bezpecnostni kod",
    "prihlasovaci kod", "jednorazovy kod", "autorizacni kod",  "vas kod je"};
constexpr std::string_view kOrderKeywords[] = {"číslo objednávky", "číslo faktury", "číslo zásilky", "sledovací číslo"};
constexpr std::string_view kLinkPhrases[] = {"je váš", "je"};
constexpr std::string_view kSecretLabels[] = {"pin", "pin kód", "dočasné heslo"};
constexpr std::string_view kValidityMarkers[] = {"platn", "platí", "vyprší"};
constexpr DurationUnit kDurationUnits[] = {{"minutu", 60},   {"hodin", 3600}, {"hodiny", 3600},
                                           {"hodinu", 3600}, {"dní", 86400},  {"dny", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"nové přihlášení k",
                                                "nové přihlášení do",
                                                "nové přihlášení z",
                                                "nové přihlášení na",
                                                "zjistili jsme nové přihlášení",
                                                "někdo se přihlásil",
                                                "bylo provedeno přihlášení",
                                                "neobvyklé přihlášení",
                                                "podezřelé přihlášení",
                                                "podezřelý pokus o přihlášení",
                                                "pokus o přihlášení byl zablokován",
                                                "zablokovali jsme pokus o přihlášení",
                                                "neúspěšný pokus o přihlášení",
                                                "neúspěšné pokusy o přihlášení",
                                                "bylo přidáno nové zařízení",
                                                "nové zařízení bylo přidáno",
                                                "heslo bylo změněno",
                                                "heslo bylo resetováno",
                                                "heslo bylo obnoveno",
                                                "heslo změněno",
                                                "heslo bylo zmeneno",
                                                "e-mailová adresa byla změněna",
                                                "e-mailová adresa změněna",
                                                "byla změněna e-mailová adresa",
                                                "e-mailová adresa byla zmenena",
                                                "bylo přidáno telefonní číslo",
                                                "bylo přidáno nové telefonní číslo",
                                                "přidáno nové telefonní číslo",
                                                "telefonní číslo bylo přidáno",
                                                "telefonní číslo bylo změněno",
                                                "bylo změněno telefonní číslo",
                                                "dvoufázové ověření bylo vypnuto",
                                                "dvoufázové ověřování bylo vypnuto",
                                                "dvoufázové ověření vypnuto",
                                                "dvoufaktorové ověření bylo vypnuto",
                                                "bylo vypnuto dvoufázové",
                                                "ověřování bylo vypnuto",
                                                "bezpečnostní klíč byl přidán",
                                                "byl přidán bezpečnostní klíč",
                                                "přístupový klíč byl přidán",
                                                "účet byl zablokován",
                                                "účet byl pozastaven",
                                                "účet byl deaktivován",
                                                "účet byl uzamčen",
                                                "účet byl dočasně",
                                                "účet zablokován",
                                                "účet pozastaven"};
constexpr std::string_view kRequestPhrases[] = {"požádal jste",
                                                "požádala jste",
                                                "požádali jste",
                                                "jste požádal",
                                                "jste požádala",
                                                "jste požádali",
                                                "obdrželi jsme žádost",
                                                "obdrželi jsme požadavek",
                                                "přijali jsme žádost",
                                                "byla podána žádost",
                                                "žádost o obnovení",
                                                "žádost o reset",
                                                "k přihlášení",
                                                "pro přihlášení",
                                                "k dokončení",
                                                "pro dokončení",
                                                "k ověření",
                                                "pro ověření",
                                                "k potvrzení",
                                                "pro potvrzení",
                                                "k obnovení",
                                                "pro obnovení",
                                                "k registraci",
                                                "abyste se přihlásil",
                                                "abyste se přihlásila",
                                                "abyste se přihlásili",
                                                "abyste pokračoval",
                                                "abyste pokračovali"};

constexpr DigitWord kDigitWords[] = {{"nula", '0'}, {"jedna", '1'}, {"jeden", '1'}, {"dva", '2'}, {"dvě", '2'},
    {"tři", '3'}, {"čtyři", '4'}, {"pět", '5'}, {"šest", '6'}, {"sedm", '7'}, {"osm", '8'}, {"devět", '9'}};

constexpr std::string_view kCurrencyWords[] = {"kč", "czk"};

constexpr std::string_view kEventSubjects[] = {"heslo", "e-mailová adresa", "emailová adresa", "telefonní číslo",
                                               "dvoufázové ověření", "dvoufaktorové ověření", "bezpečnostní klíč"};
constexpr std::string_view kEventAuxiliaries[] = {"bylo", "byla", "byl", "byly"};
constexpr std::string_view kEventVerbs[] = {"změněno", "změněna", "změněn", "resetováno", "obnoveno", "aktualizováno",
                                            "aktualizována", "odstraněno", "odstraněna", "odstraněn", "přidáno",
                                            "přidána", "přidán", "vypnuto", "vypnuta", "deaktivováno", "deaktivována",
                                            "smazáno", "smazána"};
constexpr std::string_view kEventNegations[] = {"nebylo", "nebyla", "nebyl", "nebyly", "nikdy"};
constexpr std::string_view kEventConditions[] = {"pokud", "jestli", "jestliže", "když", "až",    "jakmile",
                                                 "dokud", "než",    "kdyby",    "by",   "bych", "bys",
                                                 "bychom", "byste", "bude",     "musí", "aby",  "abych",
                                                 "abys",   "abychom", "abyste"};

constexpr std::string_view kPaymentEvents[] = {"vrácení", "vráceno", "vrácena", "zamítnuto", "zamítnuta"};

}  // namespace

constinit const LanguageWords kCzech{.tag = "cs",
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
                                     .duration_units = kDurationUnits,
                                     .currency_words = kCurrencyWords,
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
