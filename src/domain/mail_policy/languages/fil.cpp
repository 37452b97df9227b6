// Filipino.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {"diskwento",   "produkto",   "reserbasyon",
                                           "pagsubaybay", "imbitasyon", "regalo"};
constexpr std::string_view kCodeLinks[] = {"mo", "ninyo", "ay"};
constexpr std::string_view kCodeKeywords[] = {"code sa pag-verify",   "code ng pag-verify", "code sa pagpapatunay",
                                              "code ng pagpapatunay", "code sa pag-login",  "code sa pag-sign in",
                                              "ang iyong code ay",    "ang code mo ay"};
constexpr std::string_view kOrderKeywords[] = {"numero ng order", "numero ng invoice", "numero ng pagsubaybay"};
constexpr std::string_view kLinkPhrases[] = {"ang iyong", "ay ang iyong"};
constexpr std::string_view kValidityMarkers[] = {"may bisa"};

}  // namespace

constinit const LanguageWords kFilipino{.tag = "fil",
                                        .code_words = kCodeWords,
                                        .kind_words = kKindWords,
                                        .code_links = kCodeLinks,
                                        .code_keywords = kCodeKeywords,
                                        .order_keywords = kOrderKeywords,
                                        .link_phrases = kLinkPhrases,
                                        .validity_markers = kValidityMarkers};

}  // namespace tovu::domain::mail_policy::languages
