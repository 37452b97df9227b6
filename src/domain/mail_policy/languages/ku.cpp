// Kurdish, Kurmanji.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod", "koda", "kodê"};
constexpr std::string_view kKindWords[] = {"daxistinê", "daxistine", "siparîşê",  "siparişê",
                                           "siparise",  "fermanê",   "şopandinê", "sopandine"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "hejmar", "jimar", "mobîl"};
constexpr std::string_view kCodeLinks[] = {"te", "we"};
// With and without its diacritics.
constexpr std::string_view kCodeKeywords[] = {"koda piştrastkirinê",
                                              "koda te ya piştrastkirinê",
                                              "koda we ya piştrastkirinê",
                                              "koda pistrastkirine",
                                              "koda te ya pistrastkirine",
                                              "koda verastkirinê",
                                              "koda verastkirine",
                                              "koda ewlehiyê",
                                              "koda ewlehiye",
                                              "koda têketinê",
                                              "koda teketine",
                                              "koda yekcarî",
                                              "koda yekcari",
                                              "şîfreya yekcarî",
                                              "sifreya yekcari"};
constexpr std::string_view kOrderKeywords[] = {"hejmara siparîşê",  "hejmara siparişê", "hejmara siparise",
                                               "hejmara fermanê",   "hejmara fatûreyê", "hejmara fatureye",
                                               "hejmara şopandinê", "hejmara sopandine"};
constexpr std::string_view kValidityMarkers[] = {"derbasdar"};
constexpr std::string_view kBareTimeUnits[] = {"deqîqe"};
constexpr DurationUnit kDurationUnits[] = {{"deqîqe", 60}, {"deqiqeyan", 60}, {"deqiqe", 60}};
constexpr std::string_view kNoticeKeywords[] = {"têketina nû ya hesabê",
                                                "ji cîhazeke nû hate têketin",
                                                "ji amûreke nû hate têketin",
                                                "kesek ket hesabê te",
                                                "têketineke ne asayî",
                                                "têketina gumanbar",
                                                "hewldana têketinê hate astengkirin",
                                                "hewldana têketinê ya bi ser neket",
                                                "cîhazeke nû hate zêdekirin",
                                                "amûreke nû hate zêdekirin",
                                                "şîfreya te hate guhertin",
                                                "şîfre hate guhertin",
                                                "şîfreya we hate guhertin",
                                                "sifreya te hate guhertin",
                                                "şîfreya te hate nûkirin",
                                                "şîfreya te hate sifirkirin",
                                                "navnîşana e-nameyê hate guhertin",
                                                "e-nameya te hate guhertin",
                                                "hejmara telefonê hate zêdekirin",
                                                "hejmara telefonê hate guhertin",
                                                "piştrastkirina du-gavî hate girtin",
                                                "piştrastkirina du gavî hate neçalakkirin",
                                                "kilîta ewlehiyê hate zêdekirin",
                                                "hesabê te hate rawestandin",
                                                "hesabê te hate girtin",
                                                "hesabê te hate astengkirin",
                                                "hesabê te hate qefilandin",
                                                "hesabê we hate rawestandin",
                                                "hesabe te hate girtin"};
constexpr std::string_view kRequestPhrases[] = {"te daxwaz kir",      "we daxwaz kir",        "me daxwazek wergirt",
                                                "daxwaza te wergirt", "ji bo têketinê",       "ji bo ku tu têkevî",
                                                "ji bo nûkirina",     "ji bo piştrastkirinê", "ji bo verastkirinê",
                                                "ji bo domandinê",    "ji bo temamkirinê",    "ji bo qeydkirinê"};

constexpr DigitWord kDigitWords[] = {{"sifir", '0'}, {"yek", '1'}, {"du", '2'}, {"sê", '3'}, {"çar", '4'},
    {"pênc", '5'}, {"şeş", '6'}, {"heft", '7'}, {"heşt", '8'}, {"neh", '9'}};

}  // namespace

constinit const LanguageWords kKurmanji{.tag = "ku",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .number_words = kNumberWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers,
                                        .bare_time_units = kBareTimeUnits,
                                        .duration_units = kDurationUnits,
                                        .notice_keywords = kNoticeKeywords,
                                        .request_phrases = kRequestPhrases,
                                        .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
