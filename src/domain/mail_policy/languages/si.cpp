// Sinhala.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"කේතය", "කේතයක්"};
constexpr std::string_view kKindWords[] = {"ඇණවුම්",    "වට්ටම්", "කූපන්",    "ප්\u200dරවර්ධන", "ප්රවර්ධන", "තැපැල්",
                                           "පාරිභෝගික", "තෑගි",  "නිෂ්පාදන", "ලුහුබැඳීමේ",      "දෝෂ",    "සිද්ධි"};
constexpr std::string_view kNumberWords[] = {"දුරකථන", "ජංගම", "අමතන්න"};
constexpr std::string_view kCodeKeywords[] = {"සත්\u200dයාපන කේතය", "සත්යාපන කේතය", "තහවුරු කිරීමේ කේතය",
                                              "ආරක්ෂක කේතය",        "පිවිසුම් කේතය",   "එක් වරක් මුරපදය",
                                              "ඔබගේ කේතය",         "ඔබේ කේතය",    "otp අංකය"};
constexpr std::string_view kOrderKeywords[] = {"ඇණවුම් අංකය", "ඉන්වොයිස් අංකය", "බිල්පත් අංකය", "ලුහුබැඳීමේ අංකය"};
constexpr std::string_view kLinkPhrases[] = {"ඔබගේ", "ඔබේ"};
constexpr std::string_view kNoticeKeywords[] = {
    "ඔබගේ ගිණුමට පුරනය විය",
    "නව උපාංගයකින් පුරනය විය",
    "පුරනය විය",
    "අසාමාන්‍ය පුරනය",
    "අසාමාන්ය පුරනය",
    "සැක සහිත පුරනය",
    "සැක සහිත පිවිසීම",
    "පුරනය වීමේ උත්සාහය අවහිර කරන ලදී",
    "අසාර්ථක පුරනය වීමේ උත්සාහය",
    "නව උපාංගයක් එක් කරන ලදී",
    "මුරපදය වෙනස් කරන ලදී",
    "ඔබගේ මුරපදය වෙනස් කර ඇත",
    "මුරපදය වෙනස් කර ඇත",
    "මුරපදය යළි පිහිටුවන ලදී",
    "ඊමේල් ලිපිනය වෙනස් කරන ලදී",
    "ඊමේල් ලිපිනය වෙනස් කර ඇත",
    "දුරකථන අංකය එක් කරන ලදී",
    "දුරකථන අංකය එක් කර ඇත",
    "දුරකථන අංකය වෙනස් කරන ලදී",
    "සත්‍යාපනය අක්‍රිය කරන ලදී",
    "සත්යාපනය අක්රිය කරන ලදී",
    "සත්‍යාපනය ක්‍රියාවිරහිත කරන ලදී",
    "සත්යාපනය ක්රියාවිරහිත කරන ලදී",
    "සත්‍යාපනය අක්‍රිය කර ඇත",
    "සත්යාපනය අක්රිය කර ඇත",
    "ආරක්ෂක යතුර එක් කරන ලදී",
    "ගිණුම අත්හිටුවා ඇත",
    "ඔබගේ ගිණුම අත්හිටුවන ලදී",
    "ගිණුම අගුළු දමා ඇත",
    "ගිණුම අක්‍රිය කර ඇත",
    "ගිණුම අක්රිය කර ඇත",
    "ගිණුම අවහිර කර ඇත",
    "නව පිවිසීමක්"};
constexpr std::string_view kRequestPhrases[] = {"ඔබ ඉල්ලා ඇත",   "ඉල්ලීමක් ලැබුණි", "ඉල්ලීමක් ලැබී ඇත",
                                                "යළි සැකසීමට",    "තහවුරු කිරීමට",  "සත්\u200dයාපනය කිරීමට",
                                                "සත්යාපනය කිරීමට", "සම්පූර්ණ කිරීමට", "ලියාපදිංචි වීමට"};

constexpr DigitWord kDigitWords[] = {{"බිංදුව", '0'}, {"එක", '1'}, {"දෙක", '2'}, {"තුන", '3'}, {"හතර", '4'},
    {"පහ", '5'}, {"හය", '6'}, {"හත", '7'}, {"අට", '8'}, {"නවය", '9'}};

}  // namespace

constinit const LanguageWords kSinhala{.tag = "si",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .number_words = kNumberWords,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .link_phrases = kLinkPhrases,
                                       .notice_keywords = kNoticeKeywords,
                                       .request_phrases = kRequestPhrases,
                                       .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
