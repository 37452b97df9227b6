// Polish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kodu", "kodem", "kodzie"};
constexpr std::string_view kKindWords[] = {"rabatowy",    "rabatu",     "promocyjny", "pocztowy",   "zamówienia",
                                           "śledzenia",   "przesyłki",  "klienta",    "produktu",   "kuponu",
                                           "podarunkowy", "prezentowy", "polecający", "rezerwacji", "błędu",
                                           "kreskowy",    "qr",         "źródłowy",   "promo"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "komórka", "numer", "zadzwoń"};
constexpr std::string_view kCodeLinks[] = {"to", "jest", "brzmi", "poniżej"};
constexpr std::string_view kCodeKeywords[] = {"kod weryfikacyjny", "kod potwierdzający", "kod bezpieczeństwa",
                                              "kod jednorazowy"};
constexpr std::string_view kOrderKeywords[] = {"numer zamówienia", "numer faktury", "numer przesyłki",
                                               "numer śledzenia"};
constexpr std::string_view kValidityMarkers[] = {"ważn", "wygasa", "wygaśnie"};
constexpr std::string_view kBareTimeUnits[] = {"minut", "sekund"};
constexpr DurationUnit kDurationUnits[] = {{"minuty", 60},   {"minut", 60},     {"sekundy", 1}, {"sekund", 1},
                                           {"godzin", 3600}, {"godziny", 3600}, {"dni", 86400}, {"dzień", 86400}};
constexpr std::string_view kSafetyHeadings[] = {"ostrzeżenie bezpieczeństwa"};
constexpr std::string_view kGreetings[] = {"dzień dobry", "szanown", "witaj", "dziękujemy"};
constexpr std::string_view kSignOffs[] = {"pozdrawiam", "z poważaniem"};
constexpr std::string_view kFooterPhrases[] = {"wszelkie prawa zastrzeżone"};

}  // namespace

constinit const LanguageWords kPolish{.tag = "pl",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .number_words = kNumberWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits,
                                      .safety_headings = kSafetyHeadings,
                                      .greetings = kGreetings,
                                      .sign_offs = kSignOffs,
                                      .footer_phrases = kFooterPhrases};

}  // namespace tovu::domain::mail_policy::languages
