// Slovenian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"koda", "kodo", "kode", "kodi"};
constexpr std::string_view kKindWords[] = {"popust", "promo", "poštna",  "naročila", "sledenja",    "pošiljke",
                                           "kupona", "kupca", "darilna", "izdelka",  "rezervacije", "napake"};
constexpr std::string_view kCodeLinks[] = {"je", "glasi"};

}  // namespace

constinit const LanguageWords kSlovenian{"sl", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
