// Malay.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod"};
constexpr std::string_view kKindWords[] = {"promo",      "diskaun",   "baucar", "pesanan", "pos",
                                           "penjejakan", "pelanggan", "hadiah", "produk",  "rujukan",
                                           "jemputan",   "tempahan",  "ralat",  "qr"};
constexpr std::string_view kCodeLinks[] = {"anda", "ialah", "adalah", "berikut"};

}  // namespace

constinit const LanguageWords kMalay{"ms", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
