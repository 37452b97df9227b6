// Xhosa.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ikhowudi"};
constexpr std::string_view kKindWords[] = {"yesaphulelo", "yokulandelela"};
constexpr std::string_view kCodeLinks[] = {"yakho", "yenu", "ngu", "ithi"};
constexpr std::string_view kCodeKeywords[] = {
    "ikhowudi yokuqinisekisa", "ikhowudi yakho yokuqinisekisa", "ikhowudi yokungena",       "ikhowudi yokhuseleko",
    "ikhowudi yexesha elinye", "iphasiwedi yexesha elinye",     "iphaswedi yexesha elinye", "ikhowudi yakho ngu",
    "ikhowudi yakho ithi"};
constexpr std::string_view kOrderKeywords[] = {"inombolo yeodolo", "inombolo ye-odolo"};

}  // namespace

constinit const LanguageWords kXhosa{.tag = "xh",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
