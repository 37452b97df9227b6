// Odia.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"କୋଡ", "କୋଡ୍"};
constexpr std::string_view kKindWords[] = {"ଅର୍ଡର", "ରିହାତି", "କୁପନ", "ଡାକ", "ଗ୍ରାହକ", "ଉପହାର", "ଟ୍ରାକିଂ"};
constexpr std::string_view kNumberWords[] = {"ଫୋନ୍", "ମୋବାଇଲ୍", "କଲ୍"};
constexpr std::string_view kCodeKeywords[] = {"ଯାଞ୍ଚ କୋଡ",         "ଯାଞ୍ଚକରଣ କୋଡ",     "ସତ୍ୟାପନ କୋଡ", "ନିଶ୍ଚିତକରଣ କୋଡ",
                                              "ସୁରକ୍ଷା କୋଡ",        "ଲଗଇନ୍ କୋଡ",        "ଲଗଇନ କୋଡ",   "ଓଟିପି",
                                              "ୱାନ୍ ଟାଇମ୍ ପାସୱାର୍ଡ", "ଏକକାଳୀନ ପାସୱାର୍ଡ", "ଆପଣଙ୍କ କୋଡ",  "ଆପଣଙ୍କର କୋଡ"};
constexpr std::string_view kOrderKeywords[] = {"ଅର୍ଡର ନମ୍ବର", "ଅର୍ଡର ଆଇଡି", "ଇନଭଏସ ନମ୍ବର", "ଟ୍ରାକିଂ ନମ୍ବର"};
constexpr std::string_view kValidityMarkers[] = {"ବୈଧ"};
constexpr std::string_view kBareTimeUnits[] = {"ମିନିଟ"};
constexpr DurationUnit kDurationUnits[] = {{"ମିନିଟ", 60}};
constexpr std::string_view kNoticeKeywords[] = {
    "ସାଇନ୍ ଇନ୍ କରାଯାଇଛି",      "ଲଗ୍ ଇନ୍ କରାଯାଇଛି",        "ଲଗଇନ୍ କରାଯାଇଛି",
    "ଅସ୍ୱାଭାବିକ ସାଇନ୍ ଇନ୍",     "ସନ୍ଦେହଜନକ ଲଗଇନ୍",        "ଲଗଇନ୍ ପ୍ରଚେଷ୍ଟା ଅବରୋଧ କରାଯାଇଛି",
    "ବିଫଳ ଲଗଇନ୍ ପ୍ରଚେଷ୍ଟା",     "ନୂଆ ଡିଭାଇସ ଯୋଗ କରାଯାଇଛି", "ପାସୱାର୍ଡ ପରିବର୍ତ୍ତନ କରାଯାଇଛି",
    "ପାସୱାର୍ଡ ବଦଳାଯାଇଛି",     "ପାସୱାର୍ଡ ରିସେଟ୍ କରାଯାଇଛି", "ଇମେଲ୍ ଠିକଣା ପରିବର୍ତ୍ତନ କରାଯାଇଛି",
    "ଫୋନ୍ ନମ୍ବର ଯୋଗ କରାଯାଇଛି", "ଫୋନ ନମ୍ବର ଯୋଗ କରାଯାଇଛି", "ଫୋନ୍ ନମ୍ବର ପରିବର୍ତ୍ତନ କରାଯାଇଛି",
    "ଯାଞ୍ଚ ବନ୍ଦ କରାଯାଇଛି",     "ସୁରକ୍ଷା କି ଯୋଗ କରାଯାଇଛି",  "ଆକାଉଣ୍ଟ ନିଲମ୍ବିତ କରାଯାଇଛି",
    "ଆକାଉଣ୍ଟ ଲକ୍ କରାଯାଇଛି",    "ଖାତା ନିଲମ୍ବିତ କରାଯାଇଛି",   "ଆକାଉଣ୍ଟ ନିଷ୍କ୍ରିୟ କରାଯାଇଛି"};
constexpr std::string_view kRequestPhrases[] = {"ଅନୁରୋଧ କରିଛନ୍ତି",    "ଅନୁରୋଧ ପାଇଛୁ",    "ସାଇନ୍ ଇନ୍ କରିବା ପାଇଁ",
                                                "ଲଗ୍ ଇନ୍ କରିବା ପାଇଁ", "ରିସେଟ୍ କରିବା ପାଇଁ", "ଯାଞ୍ଚ କରିବା ପାଇଁ",
                                                "ନିଶ୍ଚିତ କରିବା ପାଇଁ",  "ଜାରି ରଖିବା ପାଇଁ",  "ସମ୍ପୂର୍ଣ୍ଣ କରିବା ପାଇଁ"};

constexpr DigitWord kDigitWords[] = {{"ଶୂନ", '0'}, {"ଏକ", '1'}, {"ଦୁଇ", '2'}, {"ତିନି", '3'}, {"ଚାରି", '4'},
    {"ପାଞ୍ଚ", '5'}, {"ଛଅ", '6'}, {"ସାତ", '7'}, {"ଆଠ", '8'}, {"ନଅ", '9'}};

}  // namespace

constinit const LanguageWords kOdia{.tag = "or",
                                    .code_words = kCodeWords,
                                    .kind_words = kKindWords,
                                    .number_words = kNumberWords,
                                    .code_keywords = kCodeKeywords,
                                    .order_keywords = kOrderKeywords,
                                    .validity_markers = kValidityMarkers,
                                    .bare_time_units = kBareTimeUnits,
                                    .duration_units = kDurationUnits,
                                    .notice_keywords = kNoticeKeywords,
                                    .request_phrases = kRequestPhrases,
                                    .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
