// Danish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode", "koden"};
constexpr std::string_view kKindWords[] = {"rabat", "kampagne", "ordre",   "bestillings", "sporings", "post", "kunde",
                                           "gave",  "kupon",    "produkt", "bookings",    "fejl",     "qr"};
constexpr std::string_view kCodeLinks[] = {"er", "var", "nedenfor"};
constexpr std::string_view kCodeKeywords[] = {"bekræftelseskode", "verifikationskode", "sikkerhedskode", "engangskode"};
constexpr std::string_view kOrderKeywords[] = {"ordrenummer", "forsendelsesnummer"};
constexpr std::string_view kValidityMarkers[] = {"gyldig", "udløber"};
constexpr DurationUnit kDurationUnits[] = {{"minutter", 60}, {"sekunder", 1}, {"timer", 3600}, {"dage", 86400}};

}  // namespace

constinit const LanguageWords kDanish{.tag = "da",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_links = kCodeLinks,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
