// Somali.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koodh",     "koodhka",    "koodka",   "koodhkaaga",
                                           "koodkaaga", "koodhkaagu", "koodkaagu"};
constexpr std::string_view kKindWords[] = {"dhimista", "dhimis", "dalabka", "raadraaca", "boostada"};
constexpr std::string_view kNumberWords[] = {"taleefan", "taleefanka", "wac"};
constexpr std::string_view kCodeLinks[] = {"waa"};
constexpr std::string_view kCodeKeywords[] = {"koodhka xaqiijinta", "koodka xaqiijinta",  "koodhkaaga xaqiijinta",
                                              "koodhka hubinta",    "koodka hubinta",     "koodhka amniga",
                                              "koodka amniga",      "koodhka galitaanka", "koodhka gelitaanka",
                                              "koodhkaagu waa",     "koodkaagu waa"};
constexpr std::string_view kOrderKeywords[] = {"lambarka dalabka", "nambarka dalabka", "lambarka biilka",
                                               "lambarka qaansheegta", "lambarka raadraaca"};
constexpr std::string_view kNoticeKeywords[] = {"laga soo galay qalab cusub",
                                                "qalab cusub ayaa laga soo galay",
                                                "akoonkaaga waa la soo galay",
                                                "akoonkaaga ayaa laga soo galay",
                                                "galitaan aan caadi ahayn",
                                                "galitaan shakiga leh",
                                                "isku day galitaan oo la xannibay",
                                                "isku dayga galitaanka waa la xannibay",
                                                "isku day galitaan oo guuldareystay",
                                                "qalab cusub ayaa lagu daray",
                                                "eraygaaga sirta ah waa la beddelay",
                                                "erayga sirta ah waa la beddelay",
                                                "erayga sirta ah waa la bedelay",
                                                "erayga sirta ah ayaa la beddelay",
                                                "erayga sirta ah waa la dib u dejiyay",
                                                "ciwaanka iimaylka waa la beddelay",
                                                "iimaylkaaga waa la beddelay",
                                                "lambarka taleefanka ayaa lagu daray",
                                                "lambarka taleefanka waa la beddelay",
                                                "xaqiijinta laba-tallaabo waa la demiyay",
                                                "xaqiijinta labada tallaabo waa la joojiyay",
                                                "furaha amniga ayaa lagu daray",
                                                "akoonkaaga waa la hakiyay",
                                                "akoonkaaga waa la xannibay",
                                                "akoonkaaga waa la xiray",
                                                "akoonkaaga waa la joojiyay"};
constexpr std::string_view kRequestPhrases[] = {
    "waad codsatay",     "waxaan helnay codsi",    "codsigaaga",
    "si aad u gasho",    "si aad u xaqiijiso",     "si aad dib ugu dejiso",
    "si aad u sii wado", "si aad u dhammaystirto", "si aad isu diiwaangeliso"};

constexpr DigitWord kDigitWords[] = {{"eber", '0'}, {"kow", '1'}, {"laba", '2'}, {"saddex", '3'}, {"afar", '4'},
    {"shan", '5'}, {"lix", '6'}, {"toddoba", '7'}, {"siddeed", '8'}, {"sagaal", '9'}};

}  // namespace

constinit const LanguageWords kSomali{.tag = "so",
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
