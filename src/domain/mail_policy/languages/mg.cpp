// Malagasy.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kaody", "kaodinao"};
constexpr std::string_view kKindWords[] = {"fihenam", "baiko"};
constexpr std::string_view kNumberWords[] = {"telefaona", "laharana", "antsoy", "finday"};
constexpr std::string_view kCodeLinks[] = {"dia"};
constexpr std::string_view kCodeKeywords[] = {"kaody fanamarinana", "kaody fanamafisana",         "kaody fiarovana",
                                              "kaody fidirana",     "tenimiafina indray mandeha", "kaodinao dia"};
constexpr std::string_view kOrderKeywords[] = {"laharan'ny baiko",      "laharan’ny baiko",    "laharana baiko",
                                               "nomeraon'ny baiko",     "laharan'ny faktiora", "laharan’ny faktiora",
                                               "laharana fanaraha-maso"};
constexpr std::string_view kValidityMarkers[] = {"manan-kery"};
constexpr DurationUnit kDurationUnits[] = {{"minitra", 60}};
constexpr std::string_view kNoticeKeywords[] = {"fidirana vaovao tao amin'ny",
                                                "fidirana vaovao tao amin’ny",
                                                "nisy niditra tao amin'ny kaontinao",
                                                "nisy niditra tao amin’ny kaontinao",
                                                "nisy niditra ny kaontinao",
                                                "niditra avy amin'ny fitaovana vaovao",
                                                "niditra avy amin’ny fitaovana vaovao",
                                                "fidirana tsy mahazatra",
                                                "fidirana mampiahiahy",
                                                "voasakana ny fanandramana hiditra",
                                                "nosakanana ny fanandramana hiditra",
                                                "fanandramana hiditra tsy nahomby",
                                                "nampiana fitaovana vaovao",
                                                "niova ny tenimiafinao",
                                                "novaina ny tenimiafinao",
                                                "voaova ny tenimiafinao",
                                                "novaina ny teny miafina",
                                                "naverina ny tenimiafinao",
                                                "novaina ny adiresy mailakao",
                                                "niova ny adiresy mailakao",
                                                "nampiana laharana finday",
                                                "nampiana nomeraon-telefaona",
                                                "novaina ny laharana finday",
                                                "novaina ny nomeraon-telefaona",
                                                "novonoina ny fanamarinana",
                                                "nampiana lakile fiarovana",
                                                "naato ny kaontinao",
                                                "voasakana ny kaontinao",
                                                "voahidy ny kaontinao",
                                                "nogiazana ny kaontinao"};
constexpr std::string_view kRequestPhrases[] = {"nangataka ianao",  "nahazo fangatahana",   "nahazo ny fangatahanao",
                                                "mba hiditra",      "mba hidirana",         "mba hanamarinana",
                                                "mba hanamafisana", "mba hamerenana",       "mba hanohizana",
                                                "mba hamitana",     "mba hisoratra anarana"};

constexpr DigitWord kDigitWords[] = {{"aotra", '0'}, {"iray", '1'}, {"isa", '1'}, {"roa", '2'}, {"telo", '3'},
    {"efatra", '4'}, {"dimy", '5'}, {"enina", '6'}, {"fito", '7'}, {"valo", '8'}, {"sivy", '9'}};

}  // namespace

constinit const LanguageWords kMalagasy{.tag = "mg",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .duration_units = kDurationUnits,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
