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
constexpr std::string_view kCodeKeywords[] = {"kode verifikasi",   "kode konfirmasi",  "kode keamanan",
                                              "kode otentikasi",   "kode autentikasi", "kode masuk",
                                              "kode sekali pakai", "kode otp"};
constexpr std::string_view kOrderKeywords[] = {"nomor pesanan", "no. pesanan",   "id pesanan",
                                               "nomor faktur",  "nomor invoice", "nomor resi"};
constexpr std::string_view kLinkPhrases[] = {"adalah"};
constexpr std::string_view kValidityMarkers[] = {"berlaku", "kedaluwarsa", "kadaluarsa"};
constexpr std::string_view kBareTimeUnits[] = {"menit", "detik"};
constexpr DurationUnit kDurationUnits[] = {{"menit", 60}, {"detik", 1}, {"jam", 3600}, {"hari", 86400}};

}  // namespace

constinit const LanguageWords kIndonesian{.tag = "id",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .link_phrases = kLinkPhrases,
                                          .validity_markers = kValidityMarkers,
                                          .bare_time_units = kBareTimeUnits,
                                          .duration_units = kDurationUnits};

}  // namespace tovu::domain::mail_policy::languages
