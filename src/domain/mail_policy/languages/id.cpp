// Indonesian.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

// Supplies the Indonesian vocabulary as constant arrays and ties them together in kIndonesian
// under the tag "id". Each array feeds the record member of the matching name, and no function or
// mutable state is involved. Some words sit in several tables on purpose, since a word such as
// "adalah" or "nomor" plays a different part in each. Entries are lower case throughout, and a new
// one should keep to that.
constexpr std::string_view kCodeWords[] = {"kode"};
// Indonesian puts the qualifier after the noun: "kode pos" is a postal code, "kode batang" a
// barcode and "kode sumber" source code. Loanwords stand beside native words of the same sense, as
// with "diskon" and "potongan" or "error" and "kesalahan", because messages use both.
constexpr std::string_view kKindWords[] = {
    "promo",     "diskon", "voucher", "kupon",   "pesanan",  "pos",      "pelacakan", "lacak",     "resi",
    "pelanggan", "hadiah", "produk",  "referal", "undangan", "booking",  "pemesanan", "kesalahan", "error",
    "negara",    "area",   "qr",      "batang",  "sumber",   "potongan", "referensi"};
// "nomor" is the general word for number and also opens several entries of kOrderKeywords, so a
// change to its role here touches phrases such as "nomor pesanan" as well.
constexpr std::string_view kNumberWords[] = {"telepon", "telp", "tel", "nomor", "hubungi", "ponsel", "hp", "faks"};
// Words that can stand between the noun and its value, as in "kode anda adalah 4821". "anda" and
// "kamu" are the formal and informal "your", which follow the noun in Indonesian.
constexpr std::string_view kCodeLinks[] = {"anda", "adalah", "kamu", "berikut"};
// "otentikasi" and "autentikasi" are two spellings of one word in common use, so both are needed.
constexpr std::string_view kCodeKeywords[] = {"kode verifikasi",   "kode konfirmasi",  "kode keamanan",
                                              "kode otentikasi",   "kode autentikasi", "kode masuk",
                                              "kode sekali pakai", "kode otp"};
// The full stop in "no. pesanan" is part of the entry. Text that has been stripped of punctuation
// would no longer contain it.
constexpr std::string_view kOrderKeywords[] = {"nomor pesanan", "no. pesanan",   "id pesanan",
                                               "nomor faktur",  "nomor invoice", "nomor resi"};
// "adalah" is listed in kCodeLinks too; the two arrays fill different members, so removing it from
// one leaves the other unchanged.
constexpr std::string_view kLinkPhrases[] = {"adalah"};
// "kedaluwarsa" is the standard spelling of "expired" and "kadaluarsa" a frequent variant.
constexpr std::string_view kValidityMarkers[] = {"berlaku", "kedaluwarsa", "kadaluarsa"};
// Narrower than kDurationUnits: minutes and seconds are here, hours and days are not.
constexpr std::string_view kBareTimeUnits[] = {"menit", "detik"};
// Seconds per unit, so "5 menit" is 5 x 60 = 300 and "2 hari" is 2 x 86400 = 172800. The noun does
// not change after a number, so one entry serves singular and plural. Order matters in the text
// itself: "3 jam" is a span of 10800 seconds, while "jam 3" is three o'clock.
constexpr DurationUnit kDurationUnits[] = {{"menit", 60}, {"detik", 1}, {"jam", 3600}, {"hari", 86400}};
// The perfect marker "telah" and the possessive "anda" may each be present or absent, and either
// one breaks up the string. That is why "kata sandi diubah", "kata sandi telah diubah" and "kata
// sandi anda telah diubah" all appear. "login baru" is tied to a preposition or a verb of
// detection, because alone it says only "new login" and not that one took place.
constexpr std::string_view kNoticeKeywords[] = {"login baru ke",
                                                "login baru di",
                                                "login baru dari",
                                                "login baru terdeteksi",
                                                "mendeteksi login baru",
                                                "telah masuk ke akun",
                                                "seseorang masuk ke akun",
                                                "aktivitas login tidak biasa",
                                                "login tidak biasa",
                                                "login mencurigakan",
                                                "upaya login mencurigakan",
                                                "upaya masuk mencurigakan",
                                                "upaya masuk diblokir",
                                                "upaya login diblokir",
                                                "kami memblokir upaya",
                                                "upaya login gagal",
                                                "upaya masuk yang gagal",
                                                "upaya login yang gagal",
                                                "perangkat baru ditambahkan",
                                                "perangkat baru telah ditambahkan",
                                                "kata sandi telah diubah",
                                                "kata sandi anda telah diubah",
                                                "kata sandi diubah",
                                                "kata sandi berhasil diubah",
                                                "kata sandi telah direset",
                                                "kata sandi telah diatur ulang",
                                                "sandi telah diubah",
                                                "alamat email telah diubah",
                                                "alamat email akun anda telah diubah",
                                                "email telah diubah",
                                                "alamat email diubah",
                                                "nomor telepon telah ditambahkan",
                                                "nomor telepon ditambahkan",
                                                "nomor ponsel telah ditambahkan",
                                                "nomor telepon telah diubah",
                                                "nomor telepon diubah",
                                                "nomor ponsel telah diubah",
                                                "verifikasi dua langkah dinonaktifkan",
                                                "verifikasi dua langkah telah dinonaktifkan",
                                                "autentikasi dua faktor dinonaktifkan",
                                                "autentikasi dua faktor telah dinonaktifkan",
                                                "dua langkah dinonaktifkan",
                                                "dua faktor dinonaktifkan",
                                                "kunci keamanan ditambahkan",
                                                "kunci keamanan telah ditambahkan",
                                                "kunci sandi ditambahkan",
                                                "akun anda telah ditangguhkan",
                                                "akun ditangguhkan",
                                                "akun anda ditangguhkan",
                                                "akun anda telah diblokir",
                                                "akun anda diblokir",
                                                "akun telah diblokir",
                                                "akun anda telah dikunci",
                                                "akun anda dikunci",
                                                "akun anda telah dinonaktifkan",
                                                "akun dinonaktifkan"};
// "anda meminta" is not contained in "anda telah meminta", so both forms are spelled out. The
// entries with "untuk" state a purpose and come as a verb or a noun: "untuk memverifikasi" is "to
// verify", "untuk verifikasi" is "for verification".
constexpr std::string_view kRequestPhrases[] = {
    "anda telah meminta",       "telah meminta",       "anda meminta",        "kamu meminta",
    "kami menerima permintaan", "menerima permintaan", "ada permintaan",      "untuk login",
    "untuk mengatur ulang",     "untuk memverifikasi", "untuk verifikasi",    "untuk mengonfirmasi",
    "untuk konfirmasi",         "untuk melanjutkan",   "untuk menyelesaikan", "untuk mendaftar"};

// Zero has two words: "nol" is the number, while "kosong", literally "empty", is what people say
// when reading digits aloud. Both give '0', so "satu kosong dua" and "satu nol dua" each spell
// "102".
constexpr DigitWord kDigitWords[] = {{"nol", '0'}, {"kosong", '0'}, {"satu", '1'}, {"dua", '2'}, {"tiga", '3'},
    {"empat", '4'}, {"lima", '5'}, {"enam", '6'}, {"tujuh", '7'}, {"delapan", '8'}, {"sembilan", '9'}};

}  // namespace

// The initialiser is checked at compile time through constinit, so no start-up order between files
// can expose a half-built record. The arrays have static storage and outlive any use of it.
constinit const LanguageWords kIndonesian{.tag = "id",
                                          .code_words = kCodeWords,
                                          .kind_words = kKindWords,
                                          .number_words = kNumberWords,
                                          .code_links = kCodeLinks,
                                          .code_keywords = kCodeKeywords,
                                          .order_keywords = kOrderKeywords,
                                          .link_phrases = kLinkPhrases,
                                          .validity_markers = kValidityMarkers,
                                          .bare_time_units = kBareTimeUnits,
                                          .duration_units = kDurationUnits,
                                          .notice_keywords = kNoticeKeywords,
                                          .request_phrases = kRequestPhrases,
                                          .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
