// Catalan.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"codi", "codis"};
constexpr std::string_view kKindWords[] = {"promocional", "descompte", "postal",   "comanda", "seguiment", "client",
                                           "regal",       "cupó",      "producte", "reserva", "error"};
constexpr std::string_view kCodeLinks[] = {"és"};

}  // namespace

constinit const LanguageWords kCatalan{"ca", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
