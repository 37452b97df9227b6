// Albanian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "kodi"};
constexpr std::string_view kKindWords[] = {"zbritje", "zbritjes",  "porosi",    "porosisë",   "porosise", "postar",
                                           "postare", "kupon",     "kuponi",    "kuponit",    "dhuratë",  "dhuratës",
                                           "dhurate", "klientit",  "produktit", "rezervimit", "gabimit",  "gjurmimit",
                                           "ofertës", "promovues", "rastit",    "rasti",      "dosjes"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "numri", "numër", "telefononi", "celular"};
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
constexpr std::string_view kNoticeKeywords[] = {"hyrje e re në llogari",
                                                "hyrje e re ne llogari",
                                                "hyrje e re nga",
                                                "u hyrë nga një pajisje e re",
                                                "dikush hyri në llogari",
                                                "hyrje e pazakontë",
                                                "hyrje e dyshimtë",
                                                "përpjekje e dyshimtë për hyrje",
                                                "përpjekja për hyrje u bllokua",
                                                "bllokuam një përpjekje",
                                                "përpjekje e dështuar për hyrje",
                                                "u shtua një pajisje e re",
                                                "fjalëkalimi u ndryshua",
                                                "fjalëkalimi juaj u ndryshua",
                                                "fjalëkalimi yt u ndryshua",
                                                "fjalëkalimi është ndryshuar",
                                                "fjalekalimi u ndryshua",
                                                "fjalëkalimi u rivendos",
                                                "adresa e email-it u ndryshua",
                                                "adresa e emailit u ndryshua",
                                                "adresa e postës elektronike u ndryshua",
                                                "u shtua një numër telefoni",
                                                "numri i telefonit u shtua",
                                                "numri i telefonit u ndryshua",
                                                "me dy hapa u çaktivizua",
                                                "në dy hapa u çaktivizua",
                                                "me dy faktorë u çaktivizua",
                                                "u çaktivizua verifikimi",
                                                "u shtua një çelës sigurie",
                                                "llogaria juaj u pezullua",
                                                "llogaria u pezullua",
                                                "llogaria juaj është pezulluar",
                                                "llogaria juaj eshte pezulluar",
                                                "llogaria u bllokua",
                                                "llogaria juaj u bllokua",
                                                "llogaria u kyç",
                                                "llogaria u çaktivizua"};
constexpr std::string_view kRequestPhrases[] = {
    "ke kërkuar",         "keni kërkuar",        "kërkuat",           "kemi marrë një kërkesë",
    "morëm një kërkesë",  "morëm kërkesën tuaj", "për të rivendosur", "për të verifikuar",
    "për të konfirmuar",  "për të vazhduar",     "për të përfunduar", "për t'u regjistruar",
    "për t’u regjistruar"};

constexpr DigitWord kDigitWords[] = {{"zero", '0'}, {"një", '1'}, {"dy", '2'}, {"tre", '3'}, {"katër", '4'},
    {"pesë", '5'}, {"gjashtë", '6'}, {"shtatë", '7'}, {"tetë", '8'}, {"nëntë", '9'}};

}  // namespace

constinit const LanguageWords kAlbanian{.tag = "sq",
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
