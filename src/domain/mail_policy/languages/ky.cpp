// Kyrgyz.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "коду", "кодду", "кодун", "кодуңуз", "кодуңузду"};
constexpr std::string_view kKindWords[] = {"арзандатуу", "промо", "буйрутма", "сыйлык", "кардар"};
// Stems, for "коду", "кодуңуз".
constexpr std::string_view kCodeKeywords[] = {"ырастоо код",    "тастыктоо код",    "текшерүү код",
                                              "коопсуздук код", "кирүү код",        "верификация коду",
                                              "бир жолку код",  "бир жолку сырсөз", "сиздин кодуңуз"};
constexpr std::string_view kOrderKeywords[] = {"буйрутма номери", "заказ номери", "эсеп-фактура номери", "трек номери",
                                               "көзөмөлдөө номери"};
constexpr std::string_view kValidityMarkers[] = {"жарактуу"};
constexpr std::string_view kBareTimeUnits[] = {"мүнөт"};
constexpr DurationUnit kDurationUnits[] = {{"мүнөт", 60}};

}  // namespace

constinit const LanguageWords kKyrgyz{.tag = "ky",
                                      .code_words = kCodeWords,
                                      .kind_words = kKindWords,
                                      .code_keywords = kCodeKeywords,
                                      .order_keywords = kOrderKeywords,
                                      .validity_markers = kValidityMarkers,
                                      .bare_time_units = kBareTimeUnits,
                                      .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
