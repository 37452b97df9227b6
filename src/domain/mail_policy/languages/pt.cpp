// Portuguese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"código", "codigo"};
constexpr std::string_view kKindWords[] = {
    "pedido",     "encomenda", "promocional", "promoção", "desconto", "postal", "rastreio", "rastreamento",
    "seguimento", "envio",     "cliente",     "presente", "cupão",    "cupom",  "convite",  "produto",
    "artigo",     "reserva",   "erro",        "país",     "barras",   "qr",     "fonte"};
constexpr std::string_view kCodeLinks[] = {"é", "era", "será", "seguinte"};

}  // namespace

constinit const LanguageWords kPortuguese{"pt", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
