// Burmese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"ကုဒ်"};
constexpr std::string_view kKindWords[] = {"ဘား",  "ပရိုမို",    "လျှော့စျေး", "စာတိုက်", "ကူပွန်",   "အော်ဒါ",
                                           "မှာယူမှု", "လက်ဆောင်", "ဖောက်သည်",   "ထုတ်ကုန်", "ခြေရာခံ"};
constexpr std::string_view kCodeLinks[] = {"မှာ", "သည်"};
constexpr std::string_view kCodeKeywords[] = {"အတည်ပြုကုဒ်",       "အတည်ပြု ကုဒ်",       "အတည်ပြုချက်ကုဒ်", "လုံခြုံရေးကုဒ်",
                                              "လုံခြုံရေး ကုဒ်",     "ဝင်ရောက်ရန်ကုဒ်",     "တစ်ကြိမ်သုံးကုဒ်",  "တစ်ခါသုံးကုဒ်",
                                              "တစ်ကြိမ်သုံးစကားဝှက်", "တစ်ကြိမ်သုံး စကားဝှက်", "otp ကုဒ်",     "otpကုဒ်"};
constexpr std::string_view kOrderKeywords[] = {"အော်ဒါနံပါတ်",      "အော်ဒါ နံပါတ်", "မှာယူမှုနံပါတ်",
                                               "ငွေတောင်းခံလွှာနံပါတ်", "ပြေစာနံပါတ်",  "ခြေရာခံနံပါတ်"};
constexpr std::string_view kValidityMarkers[] = {"သက်တမ်း"};
constexpr std::string_view kBareTimeUnits[] = {"မိနစ်"};
constexpr DurationUnit kDurationUnits[] = {{"မိနစ်", 60}};

}  // namespace

constinit const LanguageWords kBurmese{.tag = "my",
                                       .code_words = kCodeWords,
                                       .kind_words = kKindWords,
                                       .code_links = kCodeLinks,
                                       .code_keywords = kCodeKeywords,
                                       .order_keywords = kOrderKeywords,
                                       .validity_markers = kValidityMarkers,
                                       .bare_time_units = kBareTimeUnits,
                                       .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
