// Telugu.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"కోడ్", "కోడ్\u200cను", "కోడ్ను"};
constexpr std::string_view kKindWords[] = {"ఆర్డర్", "ట్రాకింగ్", "డిస్కౌంట్", "తగ్గింపు", "కూపన్",  "ప్రోమో",  "పిన్",
                                           "పోస్టల్", "తపాలా",   "కస్టమర్", "బహుమతి",  "ఉత్పత్తి", "బుకింగ్"};
constexpr std::string_view kCodeKeywords[] = {"ధృవీకరణ కోడ్", "ధ్రువీకరణ కోడ్", "నిర్ధారణ కోడ్",          "భద్రతా కోడ్",     "లాగిన్ కోడ్",
                                              "ఓటీపీ",       "ఓటిపి",        "వన్ టైమ్ పాస్\u200cవర్డ్", "వన్ టైమ్ పాస్వర్డ్", "మీ కోడ్"};
constexpr std::string_view kOrderKeywords[] = {"ఆర్డర్ నంబర్", "ఆర్డర్ ఐడి", "ఇన్\u200cవాయిస్ నంబర్", "ఇన్వాయిస్ నంబర్", "ట్రాకింగ్ నంబర్"};
constexpr std::string_view kLinkPhrases[] = {"మీ"};
constexpr std::string_view kValidityMarkers[] = {"చెల్లుబాటు"};
constexpr std::string_view kBareTimeUnits[] = {"నిమిష"};
constexpr DurationUnit kDurationUnits[] = {{"నిమిష", 60}};

}  // namespace

constinit const LanguageWords kTelugu{.tag = "te",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .link_phrases = kLinkPhrases,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
