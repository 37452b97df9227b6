// Shona.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kodhi"};
constexpr std::string_view kKindWords[] = {"yedhisikaundi", "yeodha", "yekutevera"};
constexpr std::string_view kNumberWords[] = {"runhare", "nhamba", "fonera", "foni"};
constexpr std::string_view kCodeLinks[] = {"yako", "yenyu", "ndeye"};
constexpr std::string_view kCodeKeywords[] = {
    "kodhi yekusimbisa",       "kodhi yako yekusimbisa", "kodhi yenyu yekusimbisa",
    "kodhi yekuchengetedza",   "kodhi yekupinda",        "kodhi yekamwe chete",
    "pasiwedhi yekamwe chete", "kodhi yako ndeye",       "kodhi yenyu ndeye"};
constexpr std::string_view kOrderKeywords[] = {"nhamba yeodha", "nhamba ye-odha", "nhamba yeoda", "nhamba yeinvoice",
                                               "nhamba yekutevera"};
constexpr std::string_view kNoticeKeywords[] = {"mapinda kubva pamudziyo mutsva",
                                                "kwapindwa muakaundi yako",
                                                "mumwe munhu apinda muakaundi yako",
                                                "kupinda kusina kujairika",
                                                "kupinda kunofungirwa",
                                                "kuedza kupinda kwavharwa",
                                                "kuedza kupinda kwakakundikana",
                                                "chishandiso chitsva chawedzerwa",
                                                "password yako yachinjwa",
                                                "pasiwedhi yako yachinjwa",
                                                "pasiwedhi yachinjwa",
                                                "password yachinjwa",
                                                "pasiwedhi yako yagadziridzwa",
                                                "kero yeemail yachinjwa",
                                                "email yako yachinjwa",
                                                "nhamba yefoni yawedzerwa",
                                                "nhamba yenhare yawedzerwa",
                                                "nhamba yefoni yachinjwa",
                                                "kusimbisa kwadzimwa",
                                                "kiyi yekuchengetedza yawedzerwa",
                                                "akaundi yako yamiswa",
                                                "akaundi yako yakiiwa",
                                                "akaundi yako yavharwa"};
constexpr std::string_view kRequestPhrases[] = {"makakumbira",          "wakumbira",     "tagamuchira chikumbiro",
                                                "kuti upinde",          "kuti usimbise", "kuti useti patsva",
                                                "kuti uenderere mberi", "kuti upedze",   "kuti unyoreswe"};

constexpr DigitWord kDigitWords[] = {{"zero", '0'}, {"poshi", '1'}, {"piri", '2'}, {"tatu", '3'}, {"ina", '4'},
    {"shanu", '5'}, {"tanhatu", '6'}, {"nomwe", '7'}, {"sere", '8'}, {"pfumbamwe", '9'}};

}  // namespace

constinit const LanguageWords kShona{.tag = "sn",
                                     .code_words = kCodeWords,
                                     .kind_words = kKindWords,
                                     .number_words = kNumberWords,
                                     .code_links = kCodeLinks,
                                     .code_keywords = kCodeKeywords,
                                     .order_keywords = kOrderKeywords,
                                     .notice_keywords = kNoticeKeywords,
                                     .request_phrases = kRequestPhrases,
                                     .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
