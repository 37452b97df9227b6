// Irish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"cód", "chód", "gcód"};
constexpr std::string_view kKindWords[] = {"lascaine", "poist", "ordaithe", "rianaithe", "bronntanais"};
// The lenited forms too ("do chód").
constexpr std::string_view kCodeKeywords[] = {
    "cód fíoraithe",      "chód fíoraithe",     "cod fioraithe",       "chod fioraithe", "cód deimhnithe",
    "chód deimhnithe",    "cód dearbhaithe",    "chód dearbhaithe",    "cód slándála",   "chód slándála",
    "cod slandala",       "cód logála isteach", "chód logála isteach", "cód aonuaire",   "chód aonuaire",
    "pasfhocal aonuaire", "is é do chód ná"};
constexpr std::string_view kOrderKeywords[] = {"uimhir ordaithe",     "uimhir an ordaithe", "uimhir sonraisc",
                                               "uimhir an tsonraisc", "uimhir rianaithe",   "uimhir rianúcháin"};
constexpr std::string_view kValidityMarkers[] = {"bailí"};
constexpr std::string_view kBareTimeUnits[] = {"nóiméad"};
constexpr DurationUnit kDurationUnits[] = {{"nóiméad", 60}, {"nóiméid", 60}, {"noimead", 60}};

}  // namespace

constinit const LanguageWords kIrish{.tag = "ga",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
