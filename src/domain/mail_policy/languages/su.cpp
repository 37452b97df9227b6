// Sundanese.
#include "domain/mail_policy/languages/tables.h"

namespace tovu::domain::mail_policy::languages {
namespace {

constexpr std::string_view kCodeWords[] = {"kode"};
constexpr std::string_view kNumberWords[] = {"telepon", "nomer", "nomor", "hubungi", "hp"};
constexpr std::string_view kCodeLinks[] = {"anjeun", "nyaéta", "nyaeta"};
// Its other labels are the Indonesian ones.
constexpr std::string_view kCodeKeywords[] = {"kode asup", "kode kaamanan", "kode anjeun nyaéta", "kode anjeun nyaeta"};
constexpr std::string_view kOrderKeywords[] = {"nomer pesanan"};
constexpr std::string_view kValidityMarkers[] = {"lumaku"};
constexpr std::string_view kNoticeKeywords[] = {"geus asup tina alat anyar",
                                                "aya nu asup ka akun",
                                                "aya anu asup ka akun",
                                                "asup nu teu biasa",
                                                "asup anu curiga",
                                                "usaha asup diblokir",
                                                "usaha asup anu gagal",
                                                "alat anyar ditambahkeun",
                                                "kecap konci anjeun geus diganti",
                                                "kecap sandi anjeun geus dirobah",
                                                "kecap sandi geus diganti",
                                                "kecap sandi geus dirobah",
                                                "kata sandi anjeun geus diganti",
                                                "alamat email anjeun geus diganti",
                                                "alamat surélék anjeun geus dirobah",
                                                "email anjeun geus diganti",
                                                "nomer telepon geus ditambahkeun",
                                                "nomer telepon geus diganti",
                                                "verifikasi dua léngkah dipareuman",
                                                "verifikasi dua lengkah dipareuman",
                                                "konci kaamanan ditambahkeun",
                                                "akun anjeun ditangguhkeun",
                                                "akun anjeun diblokir",
                                                "akun anjeun dikonci",
                                                "akun anjeun dinonaktipkeun"};
constexpr std::string_view kRequestPhrases[] = {
    "anjeun nyuhunkeun", "anjeun menta",     "kami nampi pamundut", "pikeun asup",         "pikeun ngareset",
    "pikeun verifikasi", "pikeun mastikeun", "pikeun neraskeun",    "pikeun ngalengkepan", "pikeun ngadaptar"};

constexpr DigitWord kDigitWords[] = {{"nol", '0'}, {"hiji", '1'}, {"dua", '2'}, {"tilu", '3'}, {"opat", '4'},
    {"lima", '5'}, {"genep", '6'}, {"tujuh", '7'}, {"dalapan", '8'}, {"salapan", '9'}};

}  // namespace

constinit const LanguageWords kSundanese{.tag = "su",
                                         .code_words = kCodeWords,
                                         .number_words = kNumberWords,
                                         .code_links = kCodeLinks,
                                         .code_keywords = kCodeKeywords,
                                         .order_keywords = kOrderKeywords,
                                         .validity_markers = kValidityMarkers,
                                         .notice_keywords = kNoticeKeywords,
                                         .request_phrases = kRequestPhrases,
                                         .digit_words = kDigitWords};

}  // namespace tovu::domain::mail_policy::languages
