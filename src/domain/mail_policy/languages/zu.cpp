// Zulu.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ikhodi"};
constexpr std::string_view kKindWords[] = {"yesaphulelo", "yokulandelela", "yeposi", "yesipho"};
constexpr std::string_view kCodeLinks[] = {"yakho", "yenu", "ngu", "ithi"};
constexpr std::string_view kCodeKeywords[] = {"ikhodi yokuqinisekisa",
                                              "ikhodi yakho yokuqinisekisa",
                                              "ikhodi yokuvikela",
                                              "ikhodi yokuphepha",
                                              "ikhodi yokungena",
                                              "ikhodi yesikhathi esisodwa",
                                              "iphasiwedi yesikhathi esisodwa",
                                              "ikhodi yakho ngu",
                                              "ikhodi yakho ithi"};
constexpr std::string_view kOrderKeywords[] = {"inombolo ye-oda", "inombolo yeoda", "inombolo yoda",
                                               "inombolo ye-invoyisi", "inombolo yokulandelela"};

}  // namespace

constinit const LanguageWords kZulu{.tag = "zu",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .code_links = kCodeLinks,
                                    .code_keywords = kCodeKeywords,
                                    .order_keywords = kOrderKeywords};

}  // namespace tovu::domain::mail_policy::languages
