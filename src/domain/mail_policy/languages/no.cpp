// Norwegian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode", "koden"};
constexpr std::string_view kKindWords[] = {"rabatt", "kampanje", "ordre",  "bestillings", "sporings", "post",
                                           "kunde",  "gave",     "kupong", "produkt",     "feil",     "qr"};
constexpr std::string_view kCodeLinks[] = {"er", "var", "nedenfor"};
constexpr std::string_view kCodeKeywords[] = {"bekreftelseskode", "sikkerhetskode"};
constexpr std::string_view kOrderKeywords[] = {"sporingsnummer", "sendingsnummer"};
constexpr std::string_view kValidityMarkers[] = {"utløper"};
constexpr DurationUnit kDurationUnits[] = {{"dager", 86400}};

}  // namespace

constinit const LanguageWords kNorwegian{.tag = "no",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers,
                                         .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
