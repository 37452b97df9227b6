// Indonesian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kKindWords[] = {
    "promo",     "diskon", "voucher", "kupon",   "pesanan",  "pos",      "pelacakan", "lacak",     "resi",
    "pelanggan", "hadiah", "produk",  "referal", "undangan", "booking",  "pemesanan", "kesalahan", "error",
    "negara",    "area",   "qr",      "batang",  "sumber",   "potongan", "referensi"};
constexpr std::string_view kCodeLinks[] = {"anda", "adalah", "kamu", "berikut"};

}  // namespace

constinit const LanguageWords kIndonesian{"id", kCodeWords, {}, kKindWords, kCodeLinks};

}  // namespace tovu::domain::mail_policy::languages
