// Azerbaijani.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod",      "kodu",  "kodunu",  "kodunuz",
                                           "kodunuzu", "kodla", "kodudur", "kodunuzdur"};
constexpr std::string_view kKindWords[] = {"endirim", "promo",   "kupon",     "hədiyyə", "poçt",
                                           "sifariş", "izləmə",  "müştəri",   "məhsul",  "rezervasiya",
                                           "xəta",    "bağlama", "kampaniya", "dəvət",   "referal"};
constexpr std::string_view kCodeKeywords[] = {"təsdiq kodu",       "təsdiqləmə kodu",    "yoxlama kodu",
                                              "verifikasiya kodu", "təhlükəsizlik kodu", "birdəfəlik kod",
                                              "birdəfəlik şifrə",  "birdəfəlik parol"};
constexpr std::string_view kOrderKeywords[] = {"sifariş nömrəsi", "sifariş kodu",   "sifariş no",  "faktura nömrəsi",
                                               "qaimə nömrəsi",   "izləmə nömrəsi", "izləmə kodu", "bağlama nömrəsi"};
constexpr std::string_view kNotCodeWords[] = {"endirim kodu", "promo kodu", "poçt kodu", "hədiyyə kodu"};
constexpr std::string_view kValidityMarkers[] = {"etibarl"};
constexpr std::string_view kBareTimeUnits[] = {"dəqiqə"};
constexpr DurationUnit kDurationUnits[] = {{"dəqiqə", 60}};

}  // namespace

constinit const LanguageWords kAzerbaijani{.tag = "az",
                                           .code_words = kCodeWords,
                                           .kind_words = kKindWords,
                                           .code_keywords = kCodeKeywords,
                                           .order_keywords = kOrderKeywords,
                                           .not_code_words = kNotCodeWords,
                                           .validity_markers = kValidityMarkers,
                                           .bare_time_units = kBareTimeUnits,
                                           .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
