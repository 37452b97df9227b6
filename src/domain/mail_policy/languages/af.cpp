// Afrikaans.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kKindWords[] = {"afslag", "strepies",  "bestel", "bestelling", "koepon",  "geskenk",
                                           "pos",    "verwysing", "produk", "promosie",   "naspoor", "kliënt"};
constexpr std::string_view kCodeLinks[] = {"is"};

}  // namespace

constinit const LanguageWords kAfrikaans{"af", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
