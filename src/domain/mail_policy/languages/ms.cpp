// Malay.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kod"};
constexpr std::string_view kKindWords[] = {"promo",      "diskaun",   "baucar", "pesanan", "pos",
                                           "penjejakan", "pelanggan", "hadiah", "produk",  "rujukan",
                                           "jemputan",   "tempahan",  "ralat",  "qr"};
constexpr std::string_view kNumberWords[] = {"telefon", "tel", "nombor", "hubungi", "bimbit", "faks"};
constexpr std::string_view kCodeLinks[] = {"anda", "ialah", "adalah", "berikut"};
constexpr std::string_view kCodeKeywords[] = {"kod pengesahan",  "kod verifikasi", "kod keselamatan",
                                              "kod sekali guna", "kod log masuk",  "kod otp"};
constexpr std::string_view kOrderKeywords[] = {"nombor pesanan", "nombor invois", "nombor penjejakan"};
constexpr std::string_view kLinkPhrases[] = {"ialah"};
constexpr std::string_view kValidityMarkers[] = {"sah selama", "sah untuk", "tamat tempoh"};
constexpr std::string_view kBareTimeUnits[] = {"minit"};
constexpr DurationUnit kDurationUnits[] = {{"minit", 60}};
constexpr std::string_view kNoticeKeywords[] = {"log masuk baharu ke",
                                                "log masuk baharu dari",
                                                "log masuk baharu pada",
                                                "telah log masuk ke akaun",
                                                "seseorang telah log masuk",
                                                "log masuk luar biasa",
                                                "aktiviti log masuk luar biasa",
                                                "log masuk yang mencurigakan",
                                                "cubaan log masuk disekat",
                                                "cubaan log masuk yang mencurigakan",
                                                "cubaan log masuk gagal",
                                                "cubaan log masuk yang gagal",
                                                "peranti baharu telah ditambah",
                                                "peranti baharu ditambah",
                                                "kata laluan telah ditukar",
                                                "kata laluan anda telah ditukar",
                                                "kata laluan ditukar",
                                                "kata laluan telah diubah",
                                                "kata laluan telah ditetapkan semula",
                                                "alamat e-mel telah ditukar",
                                                "alamat e-mel anda telah ditukar",
                                                "e-mel telah ditukar",
                                                "alamat emel telah ditukar",
                                                "nombor telefon telah ditambah",
                                                "nombor telefon ditambah",
                                                "nombor telefon telah ditukar",
                                                "nombor telefon ditukar",
                                                "pengesahan dua langkah dimatikan",
                                                "pengesahan dua langkah telah dimatikan",
                                                "pengesahan dua faktor dimatikan",
                                                "pengesahan dua faktor telah dimatikan",
                                                "pengesahan dua langkah dinyahdayakan",
                                                "kunci keselamatan telah ditambah",
                                                "akaun anda telah digantung",
                                                "akaun digantung",
                                                "akaun anda telah dikunci",
                                                "akaun anda telah disekat",
                                                "akaun anda dinyahaktifkan",
                                                "akaun telah dinyahaktifkan"};
constexpr std::string_view kRequestPhrases[] = {"anda telah meminta",       "anda meminta",
                                                "kami menerima permintaan", "telah menerima permintaan",
                                                "untuk log masuk",          "untuk menetapkan semula",
                                                "untuk mengesahkan",        "untuk meneruskan",
                                                "untuk melengkapkan",       "untuk mendaftar"};

constexpr DigitWord kDigitWords[] = {{"kosong", '0'}, {"sifar", '0'}, {"satu", '1'}, {"dua", '2'}, {"tiga", '3'},
    {"empat", '4'}, {"lima", '5'}, {"enam", '6'}, {"tujuh", '7'}, {"lapan", '8'}, {"sembilan", '9'}};

}  // namespace

constinit const LanguageWords kMalay{.tag = "ms",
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
