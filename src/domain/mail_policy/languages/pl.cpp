// Polish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kodu", "kodem", "kodzie"};
constexpr std::string_view kKindWords[] = {"rabatowy",    "rabatu",     "promocyjny", "pocztowy",   "zamówienia",
                                           "śledzenia",   "przesyłki",  "klienta",    "produktu",   "kuponu",
                                           "podarunkowy", "prezentowy", "polecający", "rezerwacji", "błędu",
                                           "kreskowy",    "qr",         "źródłowy",   "promo"};
constexpr std::string_view kCompoundKinds[] = {"bonusowy", "lojalnościowy"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel",     "komórka",   "numer",
                                             "nr",      "zadzwoń", "infolinia", "faks"};
constexpr std::string_view kCodeLinks[] = {"to", "jest", "brzmi", "poniżej"};
constexpr std::string_view kCodeKeywords[] = {"kod weryfikacyjny", "kod potwierdzający", "kod bezpieczeństwa",
                                              "kod jednorazowy",   "kod potwierdzajacy", "kod bezpieczenstwa"};
constexpr std::string_view kOrderKeywords[] = {"numer zamówienia", "numer faktury", "numer przesyłki",
                                               "numer śledzenia"};
constexpr std::string_view kValidityMarkers[] = {"ważn", "wygasa", "wygaśnie"};
constexpr std::string_view kBareTimeUnits[] = {"minut", "sekund"};
constexpr DurationUnit kDurationUnits[] = {{"minuty", 60},   {"minut", 60},     {"sekundy", 1}, {"sekund", 1},
                                           {"godzin", 3600}, {"godziny", 3600}, {"dni", 86400}, {"dzień", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"ostrzeżenie bezpieczeństwa"};
constexpr std::string_view kRequestPhrases[] = {"poprosiłeś",
                                                "poprosiłaś",
                                                "poprosił pan",
                                                "poprosiła pani",
                                                "otrzymaliśmy prośbę",
                                                "otrzymaliśmy żądanie",
                                                "otrzymaliśmy twoją prośbę",
                                                "zgłoszono prośbę",
                                                "aby się zalogować",
                                                "żeby się zalogować",
                                                "aby zresetować",
                                                "do zresetowania",
                                                "aby potwierdzić",
                                                "aby zweryfikować",
                                                "aby kontynuować",
                                                "aby dokończyć",
                                                "aby zakończyć",
                                                "aby się zarejestrować",
                                                "w celu zalogowania",
                                                "w celu weryfikacji",
                                                "w celu potwierdzenia"};
constexpr std::string_view kGreetings[] = {"dzień dobry", "szanown", "witaj", "dziękujemy"};
constexpr std::string_view kSignOffs[] = {"pozdrawiam", "z poważaniem"};
constexpr std::string_view kFooterPhrases[] = {"wszelkie prawa zastrzeżone"};
constexpr std::string_view kNoticeKeywords[] = {"nowe logowanie do",
                                                "nowe logowanie na",
                                                "nowe logowanie z",
                                                "nowe logowanie w",
                                                "wykryliśmy nowe logowanie",
                                                "zauważyliśmy nowe logowanie",
                                                "zalogowano się na twoje konto",
                                                "zalogowano się do twojego konta",
                                                "zalogowano się z nowego urządzenia",
                                                "zalogowano się na nowym urządzeniu",
                                                "ktoś zalogował się",
                                                "nietypowe logowanie",
                                                "podejrzane logowanie",
                                                "podejrzana próba logowania",
                                                "próba logowania została zablokowana",
                                                "zablokowaliśmy próbę logowania",
                                                "nieudana próba logowania",
                                                "nieudane próby logowania",
                                                "nieudanych prób logowania",
                                                "dodano nowe urządzenie",
                                                "nowe urządzenie zostało dodane",
                                                "hasło zostało zmienione",
                                                "hasło zostało zresetowane",
                                                "hasło zostało pomyślnie zmienione",
                                                "zmieniono hasło",
                                                "hasło zmienione",
                                                "haslo zostalo zmienione",
                                                "adres e-mail został zmieniony",
                                                "zmieniono adres e-mail",
                                                "adres email został zmieniony",
                                                "zmieniono adres email",
                                                "numer telefonu został dodany",
                                                "dodano numer telefonu",
                                                "dodano nowy numer telefonu",
                                                "numer telefonu został zmieniony",
                                                "zmieniono numer telefonu",
                                                "weryfikacja dwuetapowa wyłączona",
                                                "weryfikacja dwuetapowa została wyłączona",
                                                "wyłączono weryfikację dwuetapową",
                                                "uwierzytelnianie dwuskładnikowe zostało wyłączone",
                                                "uwierzytelnianie dwuskładnikowe wyłączone",
                                                "wyłączono uwierzytelnianie dwuskładnikowe",
                                                "weryfikacja dwuetapowa została włączona",
                                                "dodano klucz bezpieczeństwa",
                                                "klucz bezpieczeństwa został dodany",
                                                "dodano klucz dostępu",
                                                "konto zostało zablokowane",
                                                "konto zostało zawieszone",
                                                "konto zostało wyłączone",
                                                "konto zostało dezaktywowane",
                                                "konto zablokowane",
                                                "konto zawieszone",
                                                "konto zostało tymczasowo",
    "uzyskała dostęp do twojego konta",
    "uzyskał dostęp do twojego konta",
    "otrzymała dostęp do twojego konta",
    "dodano zapasowy adres",
    "dodano adres e-mail",
    "dodano nowy adres e-mail"};

constexpr DigitWord kDigitWords[] = {{"zero", '0'}, {"jeden", '1'}, {"jedna", '1'}, {"dwa", '2'}, {"trzy", '3'},
    {"cztery", '4'}, {"pięć", '5'}, {"sześć", '6'}, {"siedem", '7'}, {"osiem", '8'}, {"dziewięć", '9'}};

constexpr std::string_view kSecretLabels[] = {"pin", "kod pin", "hasło tymczasowe", "tymczasowe hasło"};

constexpr std::string_view kEventSubjects[] = {"hasło", "adres e-mail", "adres email", "numer telefonu",
                                               "uwierzytelnianie dwuskładnikowe", "weryfikacja dwuetapowa",
                                               "klucz bezpieczeństwa"};
constexpr std::string_view kEventAuxiliaries[] = {"zostało", "został", "została", "zostały"};
constexpr std::string_view kEventVerbs[] = {"zmienione", "zmieniony", "zmieniona", "zresetowane", "zresetowany",
                                            "zaktualizowane", "zaktualizowany", "usunięte", "usunięty", "usunięta",
                                            "dodane", "dodany", "dodana", "wyłączone", "wyłączony", "wyłączona"};
constexpr std::string_view kEventNegations[] = {"nie", "nigdy"};
constexpr std::string_view kEventConditions[] = {"jeśli", "jeżeli", "gdy", "kiedy", "po", "dopóki", "zanim", "gdyby"};

constexpr std::string_view kCurrencyWords[] = {"zł", "pln"};

constexpr std::string_view kPaymentEvents[] = {"zwrot", "zwrócono", "zwrócona", "zwrócone", "odrzucono", "odrzucona"};

}  // namespace

constinit const LanguageWords kPolish{.tag = "pl",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .compound_kinds = kCompoundKinds,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .secret_labels = kSecretLabels,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits,
                                      .currency_words = kCurrencyWords,
                                      .payment_events = kPaymentEvents,
                                      .notice_keywords = kNoticeKeywords,
                                      .event_subjects = kEventSubjects,
                                      .event_auxiliaries = kEventAuxiliaries,
                                      .event_verbs = kEventVerbs,
                                      .event_negations = kEventNegations,
                                      .event_conditions = kEventConditions,
                                      .safety_headings = kSafetyHeadings,
                                      .request_phrases = kRequestPhrases,
                                      .greetings = kGreetings,
                                      .sign_offs = kSignOffs,
                                      .footer_phrases = kFooterPhrases,
                                      .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
