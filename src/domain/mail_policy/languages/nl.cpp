// Dutch.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"code"};
constexpr std::string_view kKindWords[] = {
    "kortings", "korting", "promo",        "actie", "bestel",  "bestelling", "order", "track",   "tracking",
    "trace",    "verzend", "post",         "klant", "klanten", "cadeau",     "kado",  "voucher", "coupon",
    "product",  "artikel", "reserverings", "fout",  "qr",      "bar",        "bron"};
constexpr std::string_view kCodeLinks[] = {"is", "was", "luidt", "hieronder"};

}  // namespace

constinit const LanguageWords kDutch{"nl", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
