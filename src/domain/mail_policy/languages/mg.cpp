// Malagasy.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kaody", "kaodinao"};
constexpr std::string_view kKindWords[] = {"fihenam", "baiko"};
constexpr std::string_view kCodeLinks[] = {"dia"};
constexpr std::string_view kCodeKeywords[] = {"kaody fanamarinana", "kaody fanamafisana",         "kaody fiarovana",
                                              "kaody fidirana",     "tenimiafina indray mandeha", "kaodinao dia"};
constexpr std::string_view kOrderKeywords[] = {"laharan'ny baiko",      "laharan’ny baiko",    "laharana baiko",
                                               "nomeraon'ny baiko",     "laharan'ny faktiora", "laharan’ny faktiora",
                                               "laharana fanaraha-maso"};
constexpr std::string_view kValidityMarkers[] = {"manan-kery"};
constexpr DurationUnit kDurationUnits[] = {{"minitra", 60}};

}  // namespace

constinit const LanguageWords kMalagasy{.tag = "mg",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
