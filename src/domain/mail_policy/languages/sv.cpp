// Swedish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "koden"};
constexpr std::string_view kKindWords[] = {"rabatt",  "kampanj", "order",    "beställnings", "spårnings",
                                           "post",    "kund",    "present",  "presentkort",  "kupong",
                                           "produkt", "artikel", "boknings", "fel",          "qr"};
constexpr std::string_view kCodeLinks[] = {"är", "var", "nedan"};
constexpr std::string_view kCodeKeywords[] = {"verifieringskod", "bekräftelsekod", "säkerhetskod", "engångskod"};
constexpr std::string_view kOrderKeywords[] = {"fakturanummer", "beställningsnummer", "spårningsnummer"};
constexpr std::string_view kValidityMarkers[] = {"giltig", "går ut"};
constexpr DurationUnit kDurationUnits[] = {{"minuter", 60}, {"timmar", 3600}, {"timme", 3600}, {"dagar", 86400}};

}  // namespace

constinit const LanguageWords kSwedish{.tag = "sv",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .validity_markers = kValidityMarkers,
                                       .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
