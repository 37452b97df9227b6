// Irish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"cód", "chód", "gcód", "gcod"};
constexpr std::string_view kKindWords[] = {"lascaine", "poist", "ordaithe", "rianaithe", "bronntanais"};
constexpr std::string_view kNumberWords[] = {"fón", "fon", "guthán", "uimhir", "glaoigh", "teil", "facs"};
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
constexpr std::string_view kNoticeKeywords[] = {"síníodh isteach",
                                                "logáladh isteach",
                                                "shínigh duine éigin isteach",
                                                "síniú isteach neamhghnách",
                                                "logáil isteach neamhghnách",
                                                "síniú isteach amhrasach",
                                                "logáil isteach amhrasach",
                                                "cuireadh bac ar iarracht",
                                                "iarracht theipthe",
                                                "cuireadh gléas nua leis",
                                                "athraíodh do phasfhocal",
                                                "athraíodh an pasfhocal",
                                                "athshocraíodh do phasfhocal",
                                                "athraíodh do sheoladh ríomhphoist",
                                                "athraíodh an seoladh ríomhphoist",
                                                "cuireadh uimhir theileafóin leis",
                                                "athraíodh d'uimhir theileafóin",
                                                "athraíodh d’uimhir theileafóin",
                                                "athraíodh an uimhir theileafóin",
                                                "casadh as fíorú dhá chéim",
                                                "múchadh fíorú dhá chéim",
                                                "díchumasaíodh fíordheimhniú",
                                                "cuireadh eochair slándála leis",
                                                "cuireadh do chuntas ar fionraí",
                                                "tá do chuntas curtha ar fionraí",
                                                "glasáladh do chuntas",
                                                "díchumasaíodh do chuntas",
                                                "díghníomhaíodh do chuntas",
                                                "síniú isteach nua ar do chuntas",
                                                "síniú isteach nua ó"};
constexpr std::string_view kRequestPhrases[] = {"d'iarr tú",
                                                "d’iarr tú",
                                                "fuaireamar iarratas",
                                                "fuaireamar d'iarratas",
                                                "fuaireamar d’iarratas",
                                                "chun síniú isteach",
                                                "chun logáil isteach",
                                                "a athshocrú",
                                                "a dheimhniú",
                                                "a fhíorú",
                                                "chun leanúint ar aghaidh",
                                                "a chríochnú",
                                                "chun clárú"};

constexpr DigitWord kDigitWords[] = {{"náid", '0'}, {"aon", '1'}, {"dó", '2'}, {"trí", '3'}, {"ceathair", '4'},
    {"cúig", '5'}, {"sé", '6'}, {"seacht", '7'}, {"ocht", '8'}, {"naoi", '9'}};

}  // namespace

constinit const LanguageWords kIrish{.tag = "ga",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .validity_markers = kValidityMarkers,
                                     .bare_time_units = kBareTimeUnits,
                                     .duration_units = kDurationUnits,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
