// Haitian Creole.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kòd", "kod"};
constexpr std::string_view kKindWords[] = {"rabè", "kòmand", "komand", "swivi", "pwomosyon", "kado"};
constexpr std::string_view kCodeLinks[] = {"ou", "se"};
// With and without accents.
constexpr std::string_view kCodeKeywords[] = {
    "kòd verifikasyon", "kod verifikasyon", "kòd konfimasyon", "kod konfimasyon",    "kòd sekirite", "kod sekirite",
    "kòd koneksyon",    "kod koneksyon",    "kòd yon sèl fwa", "modpas yon sèl fwa", "kòd ou se",    "kod ou se"};
constexpr std::string_view kOrderKeywords[] = {"nimewo kòmand", "nimewo komand", "nimewo fakti", "nimewo swivi"};
constexpr std::string_view kValidityMarkers[] = {"valab"};

}  // namespace

constinit const LanguageWords kHaitianCreole{.tag = "ht",
                                             .code_words = kCodeWords,
                                             .kind_words = kKindWords,
                                             .code_links = kCodeLinks,
                                             .code_keywords = kCodeKeywords,
                                             .order_keywords = kOrderKeywords,
                                             .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
