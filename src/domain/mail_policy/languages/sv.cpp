// Swedish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "koden"};
constexpr std::string_view kKindWords[] = {"rabatt",  "kampanj", "order",    "beställnings", "spårnings",
                                           "post",    "kund",    "present",  "presentkort",  "kupong",
                                           "produkt", "artikel", "boknings", "fel",          "qr"};
constexpr std::string_view kCompoundKinds[] = {"bonus"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "tfn", "mobil", "nummer", "ring", "fax"};
constexpr std::string_view kCodeLinks[] = {"är", "var", "nedan"};
constexpr std::string_view kCodeKeywords[] = {"verifieringskod", "bekräftelsekod", "säkerhetskod", "engångskod"};
constexpr std::string_view kOrderKeywords[] = {"fakturanummer", "beställningsnummer", "spårningsnummer"};
constexpr std::string_view kValidityMarkers[] = {"giltig", "går ut"};
constexpr DurationUnit kDurationUnits[] = {{"minuter", 60}, {"timmar", 3600}, {"timme", 3600}, {"dagar", 86400}};
constexpr std::string_view kNoticeKeywords[] = {"ny inloggning på",
                                                "ny inloggning från",
                                                "ny inloggning i",
                                                "ny inloggning till",
                                                "ny inloggning har",
                                                "ny inloggning upptäcktes",
                                                "loggat in från en ny enhet",
                                                "loggade in från en ny",
                                                "loggat in på en ny enhet",
                                                "någon loggade in",
                                                "ovanlig inloggning",
                                                "misstänkt inloggning",
                                                "misstänkt inloggningsförsök",
                                                "inloggningsförsök blockerades",
                                                "inloggningsförsöket blockerades",
                                                "blockerade ett inloggningsförsök",
                                                "misslyckat inloggningsförsök",
                                                "misslyckade inloggningsförsök",
                                                "ny enhet har lagts till",
                                                "ny enhet lades till",
                                                "enhet har lagts till",
                                                "lösenordet har ändrats",
                                                "ditt lösenord har ändrats",
                                                "lösenord har ändrats",
                                                "lösenordet ändrades",
                                                "lösenordet har återställts",
                                                "lösenordet återställdes",
                                                "lösenord ändrat",
                                                "e-postadressen har ändrats",
                                                "e-postadress har ändrats",
                                                "e-postadressen ändrades",
                                                "telefonnummer har lagts till",
                                                "telefonnummer lades till",
                                                "telefonnumret har ändrats",
                                                "telefonnummer har ändrats",
                                                "telefonnumret ändrades",
                                                "verifiering har stängts av",
                                                "verifiering stängdes av",
                                                "verifieringen har stängts av",
                                                "verifiering har inaktiverats",
                                                "verifiering har aktiverats",
                                                "autentisering har inaktiverats",
                                                "autentisering har stängts av",
                                                "autentisering stängdes av",
                                                "säkerhetsnyckel har lagts till",
                                                "säkerhetsnyckel lades till",
                                                "nyckel har lagts till",
                                                "kontot har spärrats",
                                                "konto har spärrats",
                                                "kontot har stängts av",
                                                "kontot har låsts",
                                                "kontot har inaktiverats",
                                                "kontot har blockerats",
                                                "kontot är spärrat",
                                                "kontot är låst",
                                                "kontot har tillfälligt"};
constexpr std::string_view kRequestPhrases[] = {"du har begärt",
                                                "du begärde",
                                                "har begärts",
                                                "begärt att",
                                                "vi har tagit emot en begäran",
                                                "tagit emot en begäran",
                                                "tagit emot din begäran",
                                                "fått en begäran",
                                                "för att logga in",
                                                "för att återställa",
                                                "för att bekräfta",
                                                "för att verifiera",
                                                "för att fortsätta",
                                                "för att slutföra",
                                                "för att registrera"};

constexpr DigitWord kDigitWords[] = {{"noll", '0'}, {"ett", '1'}, {"en", '1'}, {"två", '2'}, {"tre", '3'},
    {"fyra", '4'}, {"fem", '5'}, {"sex", '6'}, {"sju", '7'}, {"åtta", '8'}, {"nio", '9'}};

constexpr std::string_view kSecretLabels[] = {"pin", "pinkod", "pin-kod", "tillfälligt lösenord"};

constexpr std::string_view kEventSubjects[] = {"lösenord", "lösenordet", "e-postadress", "e-postadressen",
                                               "telefonnummer", "telefonnumret", "tvåstegsverifiering",
                                               "tvåstegsverifieringen", "säkerhetsnyckel", "säkerhetsnyckeln"};
constexpr std::string_view kEventVerbs[] = {"ändrades", "ändrats", "återställdes", "återställts", "uppdaterades",
                                            "uppdaterats", "togs bort", "tagits bort", "lades till", "lagts till",
                                            "inaktiverades", "inaktiverats", "stängdes av", "stängts av"};
constexpr std::string_view kEventNegations[] = {"inte", "aldrig"};
constexpr std::string_view kEventConditions[] = {"om", "när", "efter", "så snart", "innan", "tills", "kommer att",
                                                 "måste"};

constexpr std::string_view kCurrencyWords[] = {"kr", "sek"};

constexpr std::string_view kPaymentEvents[] = {"återbetalning", "återbetalad", "återbetalat", "nekad", "nekades"};

}  // namespace

constinit const LanguageWords kSwedish{.tag = "sv",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .compound_kinds = kCompoundKinds,
                                       .number_words = kNumberWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .secret_labels = kSecretLabels,
                                       .validity_markers = kValidityMarkers,
                                       .duration_units = kDurationUnits,
                                       .currency_words = kCurrencyWords,
                                       .payment_events = kPaymentEvents,
                                       .notice_keywords = kNoticeKeywords,
                                       .event_subjects = kEventSubjects,
                                       .event_verbs = kEventVerbs,
                                       .event_negations = kEventNegations,
                                       .event_conditions = kEventConditions,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
