// Estonian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kood", "koodi", "koodiga"};
constexpr std::string_view kKindWords[] = {"allahindlus", "soodus", "promo", "tellimuse",   "jälgimis", "posti",
                                           "kliendi",     "kinke",  "toote", "broneeringu", "vea"};
constexpr std::string_view kCodeLinks[] = {"on"};

}  // namespace

constinit const LanguageWords kEstonian{"et", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
