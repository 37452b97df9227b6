// Hungarian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kód", "kódot", "kóddal", "kódja", "kódját", "kódod", "kódodat", "kódunk"};
constexpr std::string_view kKindWords[] = {"kedvezmény", "kedvezményes", "kupon",        "promóciós", "promo",
                                           "rendelési",  "rendelés",     "nyomkövetési", "követési",  "csomag",
                                           "ügyfél",     "ajándék",      "termék",       "foglalási", "hiba",
                                           "vonal",      "qr",           "meghívó",      "ajánló"};
constexpr std::string_view kCodeLinks[] = {"a", "az"};

}  // namespace

constinit const LanguageWords kHungarian{"hu", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
