// Albanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kodi"};
constexpr std::string_view kKindWords[] = {"zbritje",    "zbritjes", "porosi",    "porosisë", "porosise",
                                           "postar",     "postare",  "kupon",     "kuponi",   "kuponit",
                                           "dhuratë",    "dhuratës", "dhurate",   "klientit", "produktit",
                                           "rezervimit", "gabimit",  "gjurmimit", "ofertës",  "promovues"};
constexpr std::string_view kCodeLinks[] = {"juaj", "yt", "është", "eshte"};
// With and without "ë".
constexpr std::string_view kCodeKeywords[] = {"kodi i verifikimit",
                                              "kodi juaj i verifikimit",
                                              "kodin e verifikimit",
                                              "kod verifikimi",
                                              "kodi i konfirmimit",
                                              "kodi juaj i konfirmimit",
                                              "kodin e konfirmimit",
                                              "kod konfirmimi",
                                              "kodi i sigurisë",
                                              "kodi i sigurise",
                                              "kodi juaj i sigurisë",
                                              "kod sigurie",
                                              "kodi i hyrjes",
                                              "kod hyrjeje",
                                              "kodi i vërtetimit",
                                              "kodi i vertetimit",
                                              "kodi juaj i vërtetimit",
                                              "kodi njëpërdorimësh",
                                              "kod njëpërdorimësh",
                                              "kodi njeperdorimesh",
                                              "fjalëkalim njëpërdorimësh",
                                              "fjalëkalimi njëpërdorimësh",
                                              "fjalekalim njeperdorimesh",
                                              "kodi juaj është",
                                              "kodi yt është",
                                              "kodi juaj eshte"};
constexpr std::string_view kOrderKeywords[] = {"numri i porosisë", "numri i porosise", "nr. i porosisë",
                                               "numri i faturës",  "numri i fatures",  "numri i gjurmimit",
                                               "numri i ndjekjes"};
constexpr std::string_view kValidityMarkers[] = {"vlefsh", "vlen për", "skadon"};
constexpr DurationUnit kDurationUnits[] = {{"minutave", 60}};

}  // namespace

constinit const LanguageWords kAlbanian{.tag = "sq",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
