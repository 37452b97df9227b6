// Hausa.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeKeywords[] = {"lambar tabbatarwa",
                                              "lambar tantancewa",
                                              "lambar tsaro",
                                              "kalmar sirri ta lokaci ɗaya",
                                              "kalmar sirri ta lokaci daya",
                                              "lambar sirri ta lokaci ɗaya",
                                              "lambar sirri ta lokaci daya",
                                              "lambar ku ita ce",
                                              "lambarku ita ce"};
constexpr std::string_view kOrderKeywords[] = {"lambar oda", "lambar daftari", "lambar rasit", "lambar bin diddigi"};
constexpr std::string_view kLinkPhrases[] = {"ita ce", "shi ne"};

}  // namespace

constinit const LanguageWords kHausa{
    .tag = "ha", .code_keywords = kCodeKeywords, .order_keywords = kOrderKeywords, .link_phrases = kLinkPhrases};

}  // namespace tovu::domain::mail_policy::languages
