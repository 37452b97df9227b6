// Hausa.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kNumberWords[] = {"waya", "tarho", "kira"};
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
constexpr std::string_view kNoticeKeywords[] = {"an shiga asusunku",
                                                "an shiga asusun ku",
                                                "an shiga asusunka",
                                                "an shiga daga sabuwar na'ura",
                                                "an shiga daga sabuwar na’ura",
                                                "shiga mara saba",
                                                "shiga da ake zargi",
                                                "an toshe yunkurin shiga",
                                                "an toshe ƙoƙarin shiga",
                                                "an toshe kokarin shiga",
                                                "yunƙurin shiga da bai yi nasara ba",
                                                "an ƙara sabuwar na'ura",
                                                "an ƙara sabuwar na’ura",
                                                "an kara sabuwar na'ura",
                                                "an kara sabuwar na’ura",
                                                "an canza kalmar sirrinku",
                                                "an canza kalmar sirri",
                                                "an sake saita kalmar sirri",
                                                "an canza adireshin imel",
                                                "an canza imel ɗinku",
                                                "an canza imel dinku",
                                                "an ƙara lambar waya",
                                                "an kara lambar waya",
                                                "an canza lambar waya",
                                                "an kashe tabbatarwa",
                                                "an kashe tantancewa",
                                                "an ƙara maɓallin tsaro",
                                                "an kara maballin tsaro",
                                                "an dakatar da asusunku",
                                                "an dakatar da asusun ku",
                                                "an kulle asusunku",
                                                "an toshe asusunku",
                                                "an rufe asusunku"};
constexpr std::string_view kRequestPhrases[] = {"kun nema",          "ka nema",      "kin nema",    "mun karɓi buƙatar",
                                                "mun karbi bukatar", "don shiga",    "domin shiga", "don sake saita",
                                                "don tabbatar",      "don tantance", "don ci gaba", "don kammala",
                                                "don yin rajista"};

constexpr DigitWord kDigitWords[] = {{"sifili", '0'}, {"daya", '1'}, {"biyu", '2'}, {"uku", '3'}, {"huɗu", '4'},
    {"biyar", '5'}, {"shida", '6'}, {"bakwai", '7'}, {"takwas", '8'}, {"tara", '9'}};

}  // namespace

constinit const LanguageWords kHausa{.tag = "ha",
                                     .number_words = kNumberWords,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .link_phrases = kLinkPhrases,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
