// Serbian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"код", "кода", "кодом"};
constexpr std::string_view kKindWords[] = {"pin",       "попуст",    "попуста",     "промо",  "поштански",
                                           "поруџбине", "праћења",   "пошиљке",     "купона", "купца",
                                           "поклон",    "производа", "резервације", "грешке"};
constexpr std::string_view kCodeLinks[] = {"је", "гласи"};
constexpr std::string_view kCodeKeywords[] = {
    "верификациони код", "код за верификацију", "код за потврду",      "потврдни код",
    "сигурносни код",    "безбедносни код",     "код за пријаву",      "код за пријављивање",
    "једнократни код",   "једнократна лозинка", "једнократну лозинку", "ваш код је",
    "код за проверу",    "једнократна шифра",   "једнократну шифру",   "шифра за потврду"};
constexpr std::string_view kOrderKeywords[] = {"број поруџбине", "број наруџбине", "број фактуре", "број за праћење",
                                               "број пошиљке"};
constexpr std::string_view kLinkPhrases[] = {"је ваш"};
constexpr std::string_view kValidityMarkers[] = {"важи"};

}  // namespace

constinit const LanguageWords kSerbian{.tag = "sr",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
