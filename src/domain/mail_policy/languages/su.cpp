// Sundanese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kCodeLinks[] = {"anjeun", "nyaéta", "nyaeta"};
// Its other labels are the Indonesian ones.
constexpr std::string_view kCodeKeywords[] = {"kode asup", "kode kaamanan", "kode anjeun nyaéta", "kode anjeun nyaeta"};
constexpr std::string_view kOrderKeywords[] = {"nomer pesanan"};
constexpr std::string_view kValidityMarkers[] = {"lumaku"};

}  // namespace

constinit const LanguageWords kSundanese{.tag = "su",
                                         .code_words = kCodeWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
