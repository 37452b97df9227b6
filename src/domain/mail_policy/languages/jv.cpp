// Javanese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kKindWords[] = {"pesenan"};
constexpr std::string_view kCodeLinks[] = {"sampeyan", "panjenengan", "yaiku"};
// Its other labels are the Indonesian ones.
constexpr std::string_view kCodeKeywords[] = {"kode mlebu", "kode sampeyan yaiku", "kode panjenengan yaiku",
                                              "kode sepisan"};
constexpr std::string_view kOrderKeywords[] = {"nomer pesenan", "nomer invoice", "nomer resi"};
constexpr std::string_view kValidityMarkers[] = {"laku"};

}  // namespace

constinit const LanguageWords kJavanese{.tag = "jv",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
