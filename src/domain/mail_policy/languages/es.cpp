// Spanish.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"código", "codigo"};
constexpr std::string_view kKindWords[] = {
    "pedido",  "promocional", "promoción", "descuento", "postal",     "seguimiento", "rastreo",
    "cliente", "regalo",      "cupón",     "referido",  "invitación", "producto",    "artículo",
    "reserva", "error",       "país",      "barras",    "qr",         "fuente",      "envío"};
constexpr std::string_view kCodeLinks[] = {"es", "era", "será", "siguiente"};

}  // namespace

constinit const LanguageWords kSpanish{"es", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
