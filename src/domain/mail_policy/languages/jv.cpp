// Javanese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Its other labels are the Indonesian ones.
constexpr std::string_view kCodeKeywords[] = {"kode mlebu", "kode sampeyan yaiku", "kode panjenengan yaiku",
                                              "kode sepisan"};
constexpr std::string_view kOrderKeywords[] = {"nomer pesenan", "nomer invoice", "nomer resi"};
constexpr std::string_view kValidityMarkers[] = {"laku"};

}  // namespace

constinit const LanguageWords kJavanese{.tag = "jv",
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
