// Slovenian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koda", "kodo", "kode", "kodi"};
constexpr std::string_view kKindWords[] = {"popust", "promo", "poštna",  "naročila", "sledenja",    "pošiljke",
                                           "kupona", "kupca", "darilna", "izdelka",  "rezervacije", "napake"};
constexpr std::string_view kCodeLinks[] = {"je", "glasi"};
constexpr std::string_view kCodeKeywords[] = {
    "potrditvena koda", "potrditveno kodo", "koda za preverjanje", "kodo za preverjanje", "preverjalna koda",
    "preverjalno kodo", "varnostna koda",   "varnostno kodo",      "koda za prijavo",     "kodo za prijavo",
    "enkratna koda",    "enkratno kodo",    "enkratno geslo",      "vaša koda je"};
constexpr std::string_view kOrderKeywords[] = {"številka naročila", "številka računa", "številka za sledenje",
                                               "številka pošiljke", "sledilna številka"};
constexpr std::string_view kLinkPhrases[] = {"je vaša"};
constexpr std::string_view kValidityMarkers[] = {"velja", "veljavn"};
constexpr DurationUnit kDurationUnits[] = {{"minutah", 60}, {"sekundah", 1}};

}  // namespace

constinit const LanguageWords kSlovenian{.tag = "sl",
                                         .code_words = kCodeWords,
                                         .kind_words = kKindWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .link_phrases = kLinkPhrases,
                                         .validity_markers = kValidityMarkers,
                                         .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
