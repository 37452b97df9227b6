// Sinhala.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"කේතය", "කේතයක්"};
constexpr std::string_view kKindWords[] = {"ඇණවුම්",    "වට්ටම්", "කූපන්",    "ප්\u200dරවර්ධන", "ප්රවර්ධන", "තැපැල්",
                                           "පාරිභෝගික", "තෑගි",  "නිෂ්පාදන", "ලුහුබැඳීමේ",      "දෝෂ"};
constexpr std::string_view kCodeKeywords[] = {"සත්\u200dයාපන කේතය", "සත්යාපන කේතය", "තහවුරු කිරීමේ කේතය",
                                              "ආරක්ෂක කේතය",        "පිවිසුම් කේතය",   "එක් වරක් මුරපදය",
                                              "ඔබගේ කේතය",         "ඔබේ කේතය",    "otp අංකය"};
constexpr std::string_view kOrderKeywords[] = {"ඇණවුම් අංකය", "ඉන්වොයිස් අංකය", "බිල්පත් අංකය", "ලුහුබැඳීමේ අංකය"};
constexpr std::string_view kLinkPhrases[] = {"ඔබගේ", "ඔබේ"};

}  // namespace

constinit const LanguageWords kSinhala{.tag = "si",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases};

}  // namespace tovu::domain::mail_policy::languages
